#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace tavoro::ferrolite {

/// What `FerroliteProviderConfiguration::from` passes over in `dictionary`, and what it keeps that can never
/// match a flow: a key it does not know, a list of the wrong type, a program that is no absolute path and an
/// address that is no IPv4 address in dotted-decimal form. One sentence each, naming the key and the value;
/// none for a dictionary without such mistakes. Changes nothing of how the dictionary is read.
std::vector<std::string> configurationWarnings(const nlohmann::json& dictionary);

}  // namespace tavoro::ferrolite
