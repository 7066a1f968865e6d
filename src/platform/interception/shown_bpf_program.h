#pragma once

#include <optional>
#include <string>

// The firewall's tools find a BPF program only by a path in a BPF file system. The rule that they make holds
// the program from then on, so its path is needed only while they run.
namespace tavoro::platform {

/// Gives the process a BPF file system of its own, which no other process sees and which ends with it, where
/// the machine's would be. To be called while the process has one thread; a process that has not called it,
/// or for which it failed, uses the machine's.
void mountOwnBPFFileSystem();

/// A program shown under a path of the BPF file system for this object's life.
class ShownBPFProgram {
 public:
  /// Nothing where no BPF file system is mounted.
  static std::optional<ShownBPFProgram> show(int program, const std::string& name);

  ShownBPFProgram(ShownBPFProgram&& other) noexcept;
  ShownBPFProgram& operator=(ShownBPFProgram&&) = delete;
  ~ShownBPFProgram();

  const std::string& path() const { return path_; }

 private:
  explicit ShownBPFProgram(std::string path) : path_(std::move(path)) {}

  std::string path_;
};

}  // namespace tavoro::platform
