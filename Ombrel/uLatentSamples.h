// The latent samples (map nodes) picked out of the model file's text lines, without an XML
// parser: the writer puts the first sample on the start-tag line, one sample per line, and the
// end tag at the start of the line after the last sample.
#pragma once

#include "ustrlist.h"

#include <string>
#include <vector>

namespace pardel {

struct TLatentSample {
  double x = 0, y = 0;
};

// Samples from the last line holding "<LatentSamples>" before the first line holding
// "</LatentSamples>" up to the line before the latter. A line that does not split into exactly
// two fields gives (0, 0). No start tag before the end tag gives no samples. Errors are
// EFileErrors of FileName carrying the run-time error: no end tag, the list error for the line
// after the last one; a sample that is not a number, the conversion error at its line.
std::vector<TLatentSample> ScanLatentSamples(const TStringList& Lines, const std::string& FileName);

std::vector<TLatentSample> ReadLatentSamples(const std::string& FileName);

} // namespace pardel
