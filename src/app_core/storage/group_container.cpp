/*
 * Looks up the container of the main application group and returns its path, so callers need no
 * check of their own.
 */
#include "app_core/storage/group_container.h"

#include "domain/domain_constants.h"
#include "platform/error/fatal_error.h"
#include "platform/files/folders.h"

namespace tavoro::app_core {

std::filesystem::path mainGroupContainer() {
  const std::string& group = domain::DomainConstants::AppGroups::main();
  const std::optional<std::filesystem::path> container = platform::groupContainer(group);
  // The dereference below relies on this call not returning.
  if (!container) platform::fatalError("There is no container for the application group " + group);
  return *container;
}

}  // namespace tavoro::app_core
