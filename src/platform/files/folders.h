#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

// Where the user's files belong. Each folder is worked out anew from the environment and need not exist yet.
// There is none for a user without a home folder.
namespace tavoro::platform {

/// `$XDG_STATE_HOME/tavorovpn`: logs.
std::optional<std::filesystem::path> libraryFolder();

/// `$XDG_CONFIG_HOME/tavorovpn`: user defaults.
std::optional<std::filesystem::path> preferencesFolder();

/// `$XDG_DATA_HOME/tavorovpn/<groupIdentifier>`: what the processes of an application group share. None when
/// the identifier is not a plain file name.
std::optional<std::filesystem::path> groupContainer(std::string_view groupIdentifier);

/// `$XDG_DATA_HOME`, then `$XDG_DATA_DIRS`: where the data of every application is sought.
std::vector<std::filesystem::path> dataFolders();

}  // namespace tavoro::platform
