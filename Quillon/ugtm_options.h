// The settings of one run of the map builder, and their block in the run log.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pardel {

// The kind of run or model.
enum EGTMType : int32_t { BISHOP = 0, INCREMENTAL = 1, MULTINOMIAL = 2, UNK = 3 };

// The run log: lines appended in order; the window shows them as they come.
class TRunLog {
public:
  virtual ~TRunLog() = default;
  virtual void Add(const std::string& Line) = 0;
  // Lets the window repaint so that the new lines show; nothing to do elsewhere.
  virtual void ProcessEvents() {}
};

// Appends Line to the log, then lets the window show it.
void LogShown(TRunLog& Log, const std::string& Line);

// An option set that no run can use; what() is the error line appended to the log.
struct EGTMOptionsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TRGtmOptions {
public:
  EGTMType GtmType = BISHOP;
  std::string InputFile;
  std::string OutputBase = "defaultOut";
  std::string ModelFile;
  int32_t SampleCount = 0;
  int32_t TraitCount = 25;
  double RbfWidth = -1.0;
  double Regularization = -1.0;
  int32_t MaxIter = 100;
  double ConvPrecision = 0.001;
  int32_t TrainLines = -1;
  int32_t BlockSize = 0;
  std::string ProjectFile;
  bool UseModel = false;
  int32_t Preprocess = 1;
  bool SaveInfo = false;
  bool WriteRMatrix = false;

  // Every field back to its default.
  void Reset();
  // Copies InputFile, OutputBase, SampleCount and TraitCount from Source.
  void Assign(const TRGtmOptions& Source);
  // Appends the options block to Log. An invalid set-up (more traits than nodes, or an
  // unsupported pre-processing of a classic run) appends its error line, then raises it.
  void WriteOptions(TRunLog& Log) const;
};

} // namespace pardel
