#include "uLatentSamples.h"

#include "ufileerror.h"
#include "usysutils.h"

#include <algorithm>
#include <cstring>

namespace pardel {

namespace {

const char StartTag[] = "<LatentSamples>";
const char EndTag[] = "</LatentSamples>";

// The lines without their comments and processing instructions (which may span lines), and
// whether each line held any.
struct TPlainLines {
  std::vector<std::string> Text;
  std::vector<bool> Annotated;
};

TPlainLines WithoutAnnotations(const TStringList& Lines) {
  TPlainLines plain;
  const char* close = nullptr; // the end mark of the annotation under way
  for (const std::string& line : Lines.Lines) {
    std::string text;
    bool annotated = close != nullptr;
    for (size_t i = 0; i < line.size();) {
      if (close) {
        const size_t end = line.find(close, i);
        i = end == std::string::npos ? line.size() : end + std::strlen(close);
        if (end != std::string::npos) close = nullptr;
      } else if (line.compare(i, 4, "<!--") == 0 || line.compare(i, 2, "<?") == 0) {
        close = line[i + 1] == '!' ? "-->" : "?>";
        i += line[i + 1] == '!' ? 4 : 2;
        annotated = true;
      } else {
        text += line[i++];
      }
    }
    plain.Text.push_back(std::move(text));
    plain.Annotated.push_back(annotated);
  }
  return plain;
}

bool Blank(const std::string& Text) {
  return std::all_of(Text.begin(), Text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

struct TSampleRow {
  std::string Text;
  int Line;
};

// The rows between the start tag (line S, at StartAt) and the end tag (line E, at EndAt).
std::vector<TSampleRow> SampleRows(const TPlainLines& Plain, int S, size_t StartAt, int E,
                                   size_t EndAt) {
  std::vector<TSampleRow> rows;
  for (int t = S; t <= E; ++t) {
    const std::string& line = Plain.Text[t];
    const size_t from = t == S ? StartAt + std::strlen(StartTag) : 0;
    const size_t to = t == E ? EndAt : line.size();
    std::string text = line.substr(from, to - from);
    if (!(Plain.Annotated[t] && Blank(text))) rows.push_back({std::move(text), t + 1});
  }
  while (!rows.empty() && Blank(rows.back().Text)) rows.pop_back();
  return rows;
}

TLatentSample SampleOfRow(const TSampleRow& Row, int R, const std::string& FileName) {
  const std::vector<std::string_view> fields = SplitFields(Row.Text);
  TLatentSample sample;
  ReadingLine(FileName, Row.Line, [&] {
    if (fields.size() > 0) sample.x = StrToFloat(fields[0]);
    if (fields.size() > 1) sample.y = StrToFloat(fields[1]);
  });
  const std::string which = "Row " + std::to_string(R) + " of the element LatentSamples holds " +
                            std::to_string(fields.size());
  if (fields.size() < 2)
    RefuseAt(FileName, Row.Line, ListIndexError(static_cast<long long>(fields.size())),
             which + " of its 2 values.");
  if (fields.size() > 2)
    RefuseAt(FileName, Row.Line, ESampleLayout(which + " values, more than its 2."));
  return sample;
}

} // namespace

std::vector<TLatentSample> ScanLatentSamples(const TStringList& Lines,
                                             const std::string& FileName) {
  const TPlainLines plain = WithoutAnnotations(Lines);
  const int count = static_cast<int>(plain.Text.size());
  int s = -1, e = -1;
  size_t startAt = 0, endAt = 0;
  for (int i = 0; i < count; ++i) {
    const std::string& line = plain.Text[i];
    for (size_t at = line.find(StartTag); at != std::string::npos;
         at = line.find(StartTag, at + 1)) {
      // A second element would replace the first, or be passed over.
      if (s >= 0)
        RefuseAt(FileName, i + 1,
                 ESampleLayout("The model file holds a second LatentSamples element."));
      s = i;
      startAt = at;
    }
    const size_t end = line.find(EndTag);
    if (e < 0 && end != std::string::npos) {
      e = i;
      endAt = end;
    }
  }
  if (e < 0)
    RefuseAt(FileName, 0, ListIndexError(count),
             "No line of the file holds \"" + std::string(EndTag) + "\".");
  if (s < 0 || s > e || (s == e && startAt > endAt))
    RefuseAt(FileName, e + 1,
             ESampleLayout("No line of the file holds \"" + std::string(StartTag) +
                           "\" before its \"" + EndTag + "\"."));
  const std::vector<TSampleRow> rows = SampleRows(plain, s, startAt, e, endAt);
  std::vector<TLatentSample> samples;
  for (size_t r = 0; r < rows.size(); ++r)
    samples.push_back(SampleOfRow(rows[r], static_cast<int>(r) + 1, FileName));
  return samples;
}

std::vector<TLatentSample> ReadLatentSamples(const std::string& FileName) {
  TStringList lines;
  ReadingFile(FileName, [&] { lines.LoadFromFile(FileName); });
  return ScanLatentSamples(lines, FileName);
}

} // namespace pardel
