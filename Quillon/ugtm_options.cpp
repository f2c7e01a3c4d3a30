/*
 * Writes the options of one run into the run log as a block of text. The block opens with a banner
 * and the input and output paths. It goes on with parameter sections chosen by the GTM type and
 * the block size, and closes with a begin-computations banner. Helpers in the unnamed namespace
 * each write one section; TypeLine and PreprocessLine map codes to text, returning null for codes
 * outside their switch. Refuse appends its error line before throwing it, so the log shows why the
 * set-up was refused after every line already written.
 */
#include "ugtm_options.h"

#include "unumtext.h"

#include <cmath>

namespace pardel {

namespace {

const std::string R63(63, '*');
const std::string R44(44, '*');

[[noreturn]] void Refuse(TRunLog& Log, const std::string& Line) {
  Log.Add(Line);
  throw EGTMOptionsError(Line);
}

const char* TypeLine(EGTMType Type) {
  switch (Type) {
  case BISHOP:
    return "Classical GTM";
  case INCREMENTAL:
    return "Incremental GTM";
  case MULTINOMIAL:
    return "Multinomial GTM";
  case UNK:
    return "GTM type not recognized";
  }
  // Reached only for a value outside the enumerators; WriteOptions then writes no type line.
  return nullptr;
}

const char* PreprocessLine(int32_t Code) {
  switch (Code) {
  case 0:
    return "Input attributes are NOT transformed.";
  case 1:
    return "Input attributes are standardized.";
  case 2:
    return "Input attributes are centered.";
  case 3:
    return "Input attributes are normalized into [-1,1]";
  case 4:
    return "Input attributes are normalized into [-1,1] then centered";
  }
  // Any code other than 0 to 4 gives null, which WriteNormal refuses.
  return nullptr;
}

std::string ProjectionLine(const TRGtmOptions& O) {
  // A projection file takes precedence over TrainLines, whose default of -1 falls through to plain
  // projection.
  if (!O.ProjectFile.empty()) return "Projection of data from file: " + O.ProjectFile;
  if (O.TrainLines > 0)
    return "Map first " + std::to_string(O.TrainLines) + " lines, project remaining on map";
  return "Project input data on generated map";
}

void WriteBasic(const TRGtmOptions& O, TRunLog& Log) {
  Log.Add(R44);
  Log.Add("");
  Log.Add("********BASIC ALGORITHM PARAMETERS**********");
  // Only exactly -1.0 prints as default; any other value, even another negative, prints as a
  // number.
  Log.Add(O.RbfWidth == -1.0 ? std::string("Width of rbf: default")
                             : "Width of rbf: " + FloatToShort(O.RbfWidth));
  Log.Add("Number of traits of the latent probability distribution (e.g. rbf centers): " +
          std::to_string(O.TraitCount));
  Log.Add("Number of samples of the probability distribution: " + std::to_string(O.SampleCount));
  Log.Add("Maximum number of iterations: " + std::to_string(O.MaxIter));
  Log.Add("Convergence precision: +/- " + FloatToShort(O.ConvPrecision));
  // Checked after the basic lines are logged, so the error line follows them; equal counts pass.
  if (O.TraitCount > O.SampleCount)
    Refuse(Log, "ERROR: invalid setup. The number of traits (" + std::to_string(O.TraitCount) +
                    ") cannot be larger than the number of nodes (" +
                    std::to_string(O.SampleCount) + ").");
  Log.Add(R44);
}

void WriteNormal(const TRGtmOptions& O, TRunLog& Log) {
  Log.Add("********NORMAL ALGORITHM PARAMETERS*********");
  Log.Add(O.Regularization == -1.0
              ? std::string("Regularization coefficient: default")
              : "Regularization coefficient: " + FloatToShort(O.Regularization));
  if (O.SaveInfo) Log.Add("Output initial space coordinates requested");
  const char* line = PreprocessLine(O.Preprocess);
  if (!line)
    Refuse(Log,
           "ERROR: unsupported value for the preprocess option: " + std::to_string(O.Preprocess));
  Log.Add(line);
  Log.Add(R44);
}

void WriteMultinomial(const TRGtmOptions& O, TRunLog& Log) {
  Log.Add("*****MULTINOMIAL ALGORITHM PARAMETERS*****");
  // Covers the default -1 and any non-positive width. With TraitCount 25: 4 / 24 = 0.1667, sqrt =
  // 0.408, doubled 0.816, width = 1.2247.
  if (!(O.RbfWidth > 0)) {
    const double width = 1 / (2 * std::sqrt(4.0 / (O.TraitCount - 1)));
    Log.Add("RBF width automatic setting. width=" + FloatToShort(width));
  }
  Log.Add("Number of data/molecules per block: " + std::to_string(O.BlockSize));
  Log.Add(R44);
}

} // namespace

// ProcessEvents after Add lets the window repaint so that the line shows at once.
void LogShown(TRunLog& Log, const std::string& Line) {
  Log.Add(Line);
  Log.ProcessEvents();
}

// Assigning a default-constructed object restores every field initializer at once.
void TRGtmOptions::Reset() {
  *this = TRGtmOptions();
}

// The other fields keep their current values.
void TRGtmOptions::Assign(const TRGtmOptions& Source) {
  InputFile = Source.InputFile;
  OutputBase = Source.OutputBase;
  SampleCount = Source.SampleCount;
  TraitCount = Source.TraitCount;
}

void TRGtmOptions::WriteOptions(TRunLog& Log) const {
  Log.Add("");
  Log.Add("");
  Log.Add(R63);
  Log.Add("**************************YOUR OPTIONS*************************");
  Log.Add(R63);
  Log.Add("");
  Log.Add(R63);
  if (!ModelFile.empty()) Log.Add("Load model file: " + ModelFile);
  if (const char* type = TypeLine(GtmType)) Log.Add(type);
  Log.Add("***********INPUT AND OUTPUT PATHS***********");
  Log.Add("Input file: " + InputFile);
  Log.Add("Output file: " + OutputBase);
  if (UseModel) Log.Add(ProjectionLine(*this));
  WriteBasic(*this, Log);
  // UNK and MULTINOMIAL runs skip this section, so their Preprocess value is never checked.
  if (GtmType == BISHOP || GtmType == INCREMENTAL) WriteNormal(*this, Log);
  // Independent of the type, so a multinomial run with blocks logs its block size here and again
  // in its own section.
  if (BlockSize > 0) {
    Log.Add("*********BLOCK ALGORITHM PARAMETERS*********");
    Log.Add("Number of data/molecules per increment: " + std::to_string(BlockSize));
    Log.Add(R44);
  }
  if (GtmType == MULTINOMIAL) WriteMultinomial(*this, Log);
  Log.Add("");
  Log.Add(R63);
  Log.Add("***********************BEGIN COMPUTATIONS**********************");
  Log.Add(R63);
  Log.Add("");
  Log.Add("");
}

} // namespace pardel
