// The latent samples (map nodes) picked out of the model file's text lines, without an XML
// parser: the writer puts the first sample on the start-tag line, one sample per line, and the
// end tag at the start of the line after the last sample.
#pragma once

#include "ustrlist.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace pardel {

struct TLatentSample {
  double x = 0, y = 0;
};

// A model file whose latent samples are not one LatentSamples element of rows of two values.
struct ESampleLayout : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Samples from the text after "<LatentSamples>" up to the first "</LatentSamples>" after it,
// one row a line, each of exactly two fields (split at commas and blanks), comments and
// processing instructions taken out: a line that held nothing else is no row, and blank lines
// after the start tag and before the end tag are its layout, as the model reader reads them.
// Errors are EFileErrors of FileName carrying the run-time error: no end tag, the list error at
// the file's last line (where a model cut short ends), its cause naming the element when no
// start tag came either; no start tag before it or before the root's end tag "</GTM>", a second
// start tag, or an element without rows, ESampleLayout; a row of fewer values the list error,
// of more ESampleLayout, and a value that is not a number the conversion error, at its line, a
// run-time error with its cause in words.
std::vector<TLatentSample> ScanLatentSamples(const TStringList& Lines, const std::string& FileName);

std::vector<TLatentSample> ReadLatentSamples(const std::string& FileName);

} // namespace pardel
