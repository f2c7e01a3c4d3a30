// Where the engine writes the bytes of a file it produces (a model file, a result file). The
// engine makes no operating-system call to write: whoever asks for the file decides what holds
// the bytes (the results commit a pending file, a test memory) and raises its own write errors.
#pragma once

#include <string_view>

namespace pardel {

class TByteSink {
public:
  virtual ~TByteSink() = default;
  // Adds Bytes after what the sink holds.
  virtual void Append(std::string_view Bytes) = 0;
  // Replaces whatever the sink holds with Bytes.
  virtual void Replace(std::string_view Bytes) = 0;
};

} // namespace pardel
