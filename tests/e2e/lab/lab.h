#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "e2e/lab/process.h"
#include "platform/network/endpoint.h"

/// A test whose body runs on the laptop of a lab of its own (see scripts/lib/lab), with a cable and as yet no
/// tunnel. Without the privileges for that it is skipped, or fails where CI is set.
#define LAB_TEST(suite, name)              \
  void suite##name();                      \
  TEST(suite, name) {                      \
    ::tavoro::test::runInLab(suite##name); \
  }                                        \
  void suite##name()

namespace tavoro::test {

void runInLab(void (*body)());

/// Runs a command of the lab's script: "tunnel-up full", "tunnel-down", "cable eth1 1", "internet ip ...".
void lab(const std::string& command);

/// The test program's path. The test's own sockets are this application's.
std::string thisProgram();

/// The path of one of the programs built beside it.
std::string builtProgram(const std::string& name);

/// The resolved path of an installed program, by which a configuration lists it.
std::string installedProgram(const std::string& name);

/// The laptop's routes, policy rules, firewall and which interfaces read the mark when they check a source,
/// as text to compare.
std::string networkState();

/// The laptop's interface, "eth0", "eth1" or "wg0", that a server's peer belongs to.
std::string interfaceOf(const platform::NWEndpoint& source);

// Addresses on the lab's internet.
inline const std::string server4 = "203.0.113.10";
inline const std::string server6 = "2001:db8:5::10";
inline const std::string otherServer4 = "203.0.113.11";
inline const std::string nameServer4 = "203.0.113.53";

}  // namespace tavoro::test
