#include "uLatentSamples.h"

#include "ufileerror.h"
#include "usysutils.h"

namespace pardel {

namespace {

TLatentSample SampleOfLine(const std::string& Line) {
  const std::string_view line = Line;
  const size_t tag = line.find('>');
  const std::vector<std::string_view> fields =
      SplitFields(tag == line.npos ? line : line.substr(tag + 1));
  if (fields.size() != 2) return {};
  return {StrToFloat(fields[0]), StrToFloat(fields[1])};
}

} // namespace

std::vector<TLatentSample> ScanLatentSamples(const TStringList& Lines,
                                             const std::string& FileName) {
  int s = -1;
  int i = 0;
  try {
    // Get stops the scan with the list error when the end tag never comes.
    for (;; ++i) {
      const std::string& line = Lines.Get(i);
      if (line.find("<LatentSamples>") != std::string::npos) s = i;
      if (line.find("</LatentSamples>") != std::string::npos) break;
    }
  } catch (const EListError&) {
    ThrowInFile(FileName, 0, "No line of the file holds \"</LatentSamples>\".");
  }
  std::vector<TLatentSample> samples;
  if (s < 0) return samples;
  ReadEachLine(FileName, s, i, [&](int t) { samples.push_back(SampleOfLine(Lines[t])); });
  return samples;
}

std::vector<TLatentSample> ReadLatentSamples(const std::string& FileName) {
  TStringList lines;
  ReadingFile(FileName, [&] { lines.LoadFromFile(FileName); });
  return ScanLatentSamples(lines, FileName);
}

} // namespace pardel
