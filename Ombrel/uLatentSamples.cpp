#include "uLatentSamples.h"

#include "ufileerror.h"
#include "usysutils.h"

#include <algorithm>
#include <cstring>

namespace pardel {

namespace {

const char StartTag[] = "<LatentSamples>";
const char EndTag[] = "</LatentSamples>";
const char RootEndTag[] = "</GTM>";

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

// Where the element stands: its start tag on line index S at StartAt, its end tag on E at EndAt.
struct TElementSpan {
  int S = -1, E = -1;
  size_t StartAt = 0, EndAt = 0;
};

// Finds the one element over every line of the file; a start tag that is not the element's
// (a second one, or none before the end tag or the root's end) is refused at its line.
TElementSpan FindElement(const TPlainLines& Plain, const std::string& FileName) {
  TElementSpan span;
  const int count = static_cast<int>(Plain.Text.size());
  ReadEachLine(FileName, 0, count, [&](int i) {
    const std::string& line = Plain.Text[i];
    // Samples after the root's end are another model's, not this one's.
    if (span.S < 0 && line.find(RootEndTag) < line.find(StartTag))
      throw ESampleLayout("The model file has no element LatentSamples before the end of its "
                          "root element GTM.");
    for (size_t at = line.find(StartTag); at != std::string::npos;
         at = line.find(StartTag, at + 1)) {
      // A second element would replace the first, or be passed over.
      if (span.S >= 0) throw ESampleLayout("The model file holds a second LatentSamples element.");
      span.S = i;
      span.StartAt = at;
    }
    const size_t end = line.find(EndTag);
    if (span.E < 0 && end != std::string::npos) {
      if (span.S < 0 || (span.S == i && span.StartAt > end))
        throw ESampleLayout("No line of the file holds \"" + std::string(StartTag) +
                            "\" before its \"" + EndTag + "\".");
      span.E = i;
      span.EndAt = end;
    }
  });
  // Cut short, the file ends where the rest of the element was due.
  if (span.E < 0)
    RefuseAt(FileName, count, ListIndexError(count),
             span.S < 0 ? "The model file has no element LatentSamples."
                        : "No line of the file holds \"" + std::string(EndTag) + "\".");
  return span;
}

// The text of line T inside the element, without the tags.
std::string RowText(const TPlainLines& Plain, const TElementSpan& Span, int T) {
  const std::string& line = Plain.Text[T];
  const size_t from = T == Span.S ? Span.StartAt + std::strlen(StartTag) : 0;
  const size_t to = T == Span.E ? Span.EndAt : line.size();
  return line.substr(from, to - from);
}

// A line that held only comments or processing instructions is no row.
bool IsRow(const TPlainLines& Plain, const TElementSpan& Span, int T) {
  return !(Plain.Annotated[T] && Blank(RowText(Plain, Span, T)));
}

std::string RowHolds(int R, const std::string& Text) {
  return "Row " + std::to_string(R) + " of the element LatentSamples holds " +
         std::to_string(SplitFields(Text).size());
}

// Row R, read as "x y" in that order: "x" fails as a number before the row fails as short or
// long. A run-time error of it leaves its meaning in words in Cause.
TLatentSample SampleOfRow(const std::string& Text, int R, std::string& Cause) {
  const std::vector<std::string_view> fields = SplitFields(Text);
  double xy[2] = {0, 0};
  for (size_t k = 0; k < 2 && k < fields.size(); ++k)
    if (!TryStrToFloat(fields[k], xy[k])) {
      Cause = std::string("The ") + "xy"[k] + " of row " + std::to_string(R) +
              " of the element LatentSamples is not a number.";
      StrToFloat(fields[k]);
    }
  if (fields.size() < 2) {
    Cause = RowHolds(R, Text) + " of its 2 values.";
    throw ListIndexError(static_cast<long long>(fields.size()));
  }
  if (fields.size() > 2) throw ESampleLayout(RowHolds(R, Text) + " values, more than its 2.");
  return {xy[0], xy[1]};
}

} // namespace

std::vector<TLatentSample> ScanLatentSamples(const TStringList& Lines,
                                             const std::string& FileName) {
  const TPlainLines plain = WithoutAnnotations(Lines);
  const TElementSpan span = FindElement(plain, FileName);
  // Blank lines after the start tag and before the end tag are its layout, not rows.
  int first = span.S, last = span.E;
  while (last >= span.S && Blank(RowText(plain, span, last))) --last;
  while (first <= last && Blank(RowText(plain, span, first))) ++first;
  if (first > last)
    RefuseAt(FileName, span.S + 1,
             ESampleLayout("ERROR: the XML element LatentSamples holds no values."));
  std::vector<TLatentSample> samples;
  std::string cause; // what a run-time error of the row being read means
  int row = 0;
  ReadEachLine(
      FileName, first, last + 1,
      [&](int t) {
        if (IsRow(plain, span, t))
          samples.push_back(SampleOfRow(RowText(plain, span, t), ++row, cause));
      },
      RunTimeCause(cause));
  return samples;
}

std::vector<TLatentSample> ReadLatentSamples(const std::string& FileName) {
  TStringList lines;
  ReadingFile(FileName, [&] { lines.LoadFromFile(FileName); });
  return ScanLatentSamples(lines, FileName);
}

} // namespace pardel
