#include "Pardel_descriptor.h"

#include "ufileerror.h"
#include "unumtext.h"
#include "urandom.h"
#include "usysutils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <utility>

namespace pardel {

// ---------------------------------------------------------------- entries and vectors

namespace {
void CheckPosition(int i, int count) {
  if (i < 0 || i >= count) throw ListIndexError(i);
}
} // namespace

PRDsc LRDsc::Items(int i) {
  CheckPosition(i, Count());
  return &entries_[i];
}

const RDsc* LRDsc::Items(int i) const {
  CheckPosition(i, Count());
  return &entries_[i];
}

void LRDsc::Clear() {
  Sorted = false;
  Label = UnknownLabel;
  entries_.clear();
}

int LRDsc::Add(RDsc r) {
  entries_.push_back(std::move(r));
  return Count() - 1;
}

void LRDsc::Insert(int i, RDsc r) {
  CheckPosition(i, Count() + 1);
  entries_.insert(entries_.begin() + i, std::move(r));
}

RDsc LRDsc::GetRDsc(int i) const {
  return *Items(i);
}

void LRDsc::SetRDsc(int i, RDsc r) {
  *Items(i) = std::move(r);
}

void LRDsc::Delete(int i) {
  CheckPosition(i, Count());
  entries_.erase(entries_.begin() + i);
}

int LRDsc::Remove(const RDsc* p) {
  for (int i = 0; i < Count(); ++i)
    if (&entries_[i] == p) {
      Delete(i);
      return i;
    }
  return -1;
}

void LRDsc::RemoveIdx(int32_t x) {
  Remove(FindRDscIdx(x));
}

PRDsc LRDsc::FindRDscIdx(int32_t x) {
  return const_cast<PRDsc>(std::as_const(*this).FindRDscIdx(x));
}

const RDsc* LRDsc::FindRDscIdx(int32_t x) const {
  for (const RDsc& e : entries_)
    if (e.Idx == x) return &e;
  return nullptr;
}

PRDsc LRDsc::FindRDscNme(std::string_view s) {
  for (RDsc& e : entries_)
    if (e.Nme == s) return &e;
  return nullptr;
}

int CompareDscl(const RDsc* a, const RDsc* b) {
  return a->Idx > b->Idx ? 1 : a->Idx < b->Idx ? -1 : 0;
}

void LRDsc::DoSort() {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const RDsc& a, const RDsc& b) { return CompareDscl(&a, &b) < 0; });
  Sorted = true;
}

std::unique_ptr<LRDsc> LRDsc::Duplicate() const {
  auto d = std::make_unique<LRDsc>();
  d->Label = Label;
  d->entries_ = entries_;
  return d;
}

void LRDsc::Rescale(double f) {
  for (RDsc& e : entries_) e.Val = f * e.Val;
}

void LRDsc::Addition(const LRDsc& other) {
  if (&other == this) { // the walk appends to this vector, so merge a copy of it
    const LRDsc copy = other;
    Addition(copy);
    return;
  }
  if (other.Count() == 0) throw ListIndexError(0);
  const int start = Count();
  int b = 0;
  bool exhausted = false;
  auto next = [&] {
    if (b + 1 < other.Count())
      ++b;
    else
      exhausted = true; // b keeps the last entry
  };
  for (int a = 0; a < start; ++a) {
    while (!exhausted && entries_[a].Idx > other.entries_[b].Idx) {
      entries_.push_back(other.entries_[b]);
      next();
    }
    // Each entry of other is added once, even when this vector repeats its index.
    if (!exhausted && entries_[a].Idx == other.entries_[b].Idx) {
      entries_[a].Val = other.entries_[b].Val + entries_[a].Val;
      next();
    }
  }
  if (!exhausted) entries_.insert(entries_.end(), other.entries_.begin() + b, other.entries_.end());
  DoSort();
}

std::unique_ptr<LRDsc> AddDscl(const LRDsc& a, const LRDsc& b) {
  auto sum = a.Duplicate();
  sum->Addition(b);
  return sum;
}

void ScalProdDscl(LRDsc& v, double f) {
  v.Rescale(f);
}

namespace {

// "Dsc" followed by the index text as written: "007" names Dsc007.
std::string DscName(std::string_view Index) {
  char text[32] = {'D', 's', 'c'};
  if (Index.size() > sizeof text - 3) return std::string("Dsc").append(Index);
  std::memcpy(text + 3, Index.data(), Index.size());
  return std::string(text, 3 + Index.size()); // one copy into the string's own buffer
}

// Appends the entry of the parts of an entry word; Part1 is null when the word has one part.
void AddEntryParts(LRDsc& V, std::string_view Part0, const std::string_view* Part1,
                   bool StrictValue, int* NotNumbers) {
  const int32_t idx = StrToInt(Part0);
  if (!Part1) throw ListIndexError(1);
  double val;
  if (StrictValue) {
    val = StrToFloat(*Part1);
  } else if (!TryStrToFloat(*Part1, val)) {
    val = 0;
    if (NotNumbers) ++*NotNumbers;
  }
  V.Add({idx, val, DscName(Part0)});
}

// Any entry word: split at ':' by the word cursor.
void AddSVMEntry(LRDsc& V, std::string_view Word, bool StrictValue, int* NotNumbers) {
  TWordCursor parts(Word, ':');
  std::string_view part;
  if (!parts.Next(part)) throw ListIndexError(0);
  const std::string part0(part); // the next part may reuse the cursor's buffer
  const bool two = parts.Next(part);
  AddEntryParts(V, part0, two ? &part : nullptr, StrictValue, NotNumbers);
}

} // namespace

void AddSVMEntries(LRDsc& V, std::string_view Words, bool StrictValue, int* NotNumbers) {
  // One pass over the characters: a word without quotes (nearly every word) splits at its
  // colons as it is scanned; a word with a quote goes through the word cursor.
  // Apart from the cursor on purpose: its split into words, then parts, reads lines 20% slower.
  const char* p = Words.data();
  const char* const end = p + Words.size();
  for (;;) {
    while (p != end && static_cast<unsigned char>(*p) <= ' ') ++p;
    if (p == end) return;
    const char* const start = p;
    if (*p == '"') { // a quoted word may hold blanks
      TWordCursor cursor(std::string_view(start, end - start), ' ');
      std::string_view word;
      cursor.Next(word);
      AddSVMEntry(V, word, StrictValue, NotNumbers);
      p = start + cursor.Position();
      continue;
    }
    const char *colon = nullptr, *colon2 = nullptr;
    bool quote = false;
    for (; p != end && static_cast<unsigned char>(*p) > ' '; ++p) {
      if (*p == ':') {
        if (!colon)
          colon = p;
        else if (!colon2)
          colon2 = p;
      } else if (*p == '"') {
        quote = true;
      }
    }
    const std::string_view word(start, p - start);
    if (quote) {
      AddSVMEntry(V, word, StrictValue, NotNumbers);
    } else if (!colon) {
      AddEntryParts(V, word, nullptr, StrictValue, NotNumbers);
    } else {
      const std::string_view part1(colon + 1, (colon2 ? colon2 : p) - colon - 1);
      AddEntryParts(V, std::string_view(start, colon - start), &part1, StrictValue, NotNumbers);
    }
  }
}

void LRDsc::ReadLnSVM(std::string_view line) {
  TWordCursor words(line, ' ');
  std::string_view word;
  if (!words.Next(word)) throw ListIndexError(0);
  if (word != "?") Label = StrToFloat(word);
  AddSVMEntries(*this, line.substr(words.Position()), true);
}

std::string LRDsc::WriteSVM() const {
  if (entries_.empty()) throw ListIndexError(-1); // the last entry is always written
  std::string line = Label == UnknownLabel ? "?" : FloatToGeneral(Label, 15);
  for (size_t k = 0; k < entries_.size(); ++k) {
    const RDsc& e = entries_[k];
    if (k + 1 < entries_.size() && !(std::fabs(e.Val) > 1.0E-18)) continue;
    line.append(" ").append(std::to_string(e.Idx)).append(":").append(FloatToGeneral(e.Val, 15));
  }
  return line;
}

// ---------------------------------------------------------------- metrics

namespace {

const RDsc* CheckedEntry(std::vector<RDsc>::const_iterator it,
                         std::vector<RDsc>::const_iterator end) {
  if (it == end) return nullptr;
  if (it->Idx < 0)
    throw EDscError("Negative descriptor index " + std::to_string(it->Idx) +
                    ": the metrics need indices of 0 or more");
  return &*it;
}

// Walks both vectors in index order; Step(x, y) gets the entry of a and of b at a common
// index, or one of them and nullptr for an index that only one vector holds.
template <class Step> void MergedWalk(LRDsc& a, LRDsc& b, Step step) {
  if (!a.Sorted) a.DoSort();
  if (!b.Sorted) b.DoSort();
  auto x = a.begin(), y = b.begin();
  for (;;) {
    const RDsc* px = CheckedEntry(x, a.end());
    const RDsc* py = CheckedEntry(y, b.end());
    if (!px && !py) return;
    if (px && (!py || px->Idx < py->Idx)) {
      step(px, nullptr);
      ++x;
    } else if (!px || px->Idx > py->Idx) {
      step(nullptr, py);
      ++y;
    } else {
      step(px, py);
      ++x;
      ++y;
    }
  }
}

} // namespace

double EuclidianDscl(LRDsc& a, LRDsc& b) {
  double s = 0;
  MergedWalk(a, b, [&](const RDsc* x, const RDsc* y) {
    if (x && y) {
      const double d = x->Val - y->Val;
      s += d * d;
    } else if (x) {
      s += x->Val * x->Val;
    } else {
      s += y->Val * y->Val;
    }
  });
  return std::sqrt(s);
}

double DotProdDscl(LRDsc& a, LRDsc& b) {
  double s = 0;
  MergedWalk(a, b, [&](const RDsc* x, const RDsc* y) {
    if (x && y) s += y->Val * x->Val;
  });
  return s;
}

double TanDscl(LRDsc& a, LRDsc& b) {
  double aa = 0, bb = 0, ab = 0;
  MergedWalk(a, b, [&](const RDsc* x, const RDsc* y) {
    if (x) aa += x->Val * x->Val;
    if (y) bb += y->Val * y->Val;
    if (x && y) ab += y->Val * x->Val;
  });
  const double den = bb + aa - ab;
  return den == 0 ? 0.0 : ab / den; // two vectors without a non-zero value share nothing
}

double TanDsclA(LRDsc& a, LRDsc& b, double p) {
  return std::pow(TanDscl(a, b), p);
}

double RBF(LRDsc& a, LRDsc& b, double s) {
  const double d = EuclidianDscl(a, b);
  const double w = s * s * 2.0;
  if (w == 0 && d == 0) return 1.0; // a zero width still finds equal vectors alike
  return std::exp(-(d * d) / w);
}

double CosKern(LRDsc& a, LRDsc& b) {
  const double ab = DotProdDscl(a, b);
  const double aa = DotProdDscl(a, a);
  const double bb = DotProdDscl(b, b);
  const double den = std::sqrt(bb * aa);
  if (den == 0) return 0.5; // a vector without direction: as for orthogonal vectors
  return (ab / den + 1) * 0.5;
}

double CosKernA(LRDsc& a, LRDsc& b, double p) {
  return std::pow(CosKern(a, b), p);
}

// ---------------------------------------------------------------- data sets

LRDsc& LRSMFv2::Items(int i) {
  CheckPosition(i, Count());
  return *items_[i];
}

const LRDsc& LRSMFv2::Items(int i) const {
  CheckPosition(i, Count());
  return *items_[i];
}

int LRSMFv2::Add(std::unique_ptr<LRDsc> item) {
  items_.push_back(std::move(item));
  return Count() - 1;
}

void LRSMFv2::Delete(int i) {
  CheckPosition(i, Count());
  items_.erase(items_.begin() + i);
}

void LRSMFv2::Clear() {
  while (!items_.empty()) items_.pop_back(); // last to first
  SizeMax = 0;
}

namespace {

void RequireFile(const std::string& FileName) {
  if (!FileExists(FileName)) throw EDscError("ERROR: File " + FileName + " does not exist");
}

std::string IncompatibleText(const std::string& HeaderFile, const std::string& DataFile) {
  return "ERROR: Incompatible header file (" + HeaderFile + ") and svm file (" + DataFile + ")";
}

// The name of descriptor Idx in a header vector; MissingText when the header lacks it.
auto HeaderName(const LRDsc& Hdr, std::string MissingText) {
  return [&Hdr, MissingText = std::move(MissingText)](int32_t Idx) {
    const RDsc* h = Hdr.FindRDscIdx(Idx);
    if (!h) throw EDscError(MissingText);
    return h->Nme;
  };
}

// The name of descriptor Idx as line Idx - 1 of a names list.
auto ListName(const TStringList& Names) {
  return [&Names](int32_t Idx) {
    const long long pos = static_cast<long long>(Idx) - 1;
    if (pos < 0 || pos >= Names.Count()) throw ListIndexError(pos);
    return Names[static_cast<int>(pos)];
  };
}

// The header lines as a new vector; an error names FileName and its line, unless the lines come
// from no file (FileName empty).
std::unique_ptr<LRDsc> HdrOfLines(const TStringList& Lines, const std::string& FileName) {
  auto hdr = std::make_unique<LRDsc>();
  TStringList words;
  ReadEachLine(FileName, 0, Lines.Count(), [&](int i) {
    words.SetDelimitedText(Lines[i], '.');
    const int32_t idx = StrToInt(words.Get(0));
    hdr->Add({idx, 0, words.Get(1)});
  });
  return hdr;
}

// SMF version 1: word k (k from 1) is the integer value of descriptor k.
template <class Name> auto SMFV1Entries(Name NameOf) {
  return [NameOf](const TStringList& Words, LRDsc& Item) {
    for (int k = 1; k <= Words.Count(); ++k) {
      std::string name = NameOf(k);
      Item.Add({k, static_cast<double>(StrToInt(Words[k - 1])), std::move(name)});
    }
  };
}

// SMF version 2: pairs of a descriptor index and its integer value.
template <class Name> auto SMFV2Entries(Name NameOf) {
  return [NameOf](const TStringList& Words, LRDsc& Item) {
    for (int k = 0; k < Words.Count(); k += 2) {
      const int32_t idx = StrToInt(Words.Get(k));
      const double val = StrToInt(Words.Get(k + 1));
      Item.Add({idx, val, NameOf(idx)});
    }
  };
}

} // namespace

std::unique_ptr<LRDsc> LRSMFv2::ReadHdr(const std::string& FileName) const {
  std::unique_ptr<LRDsc> hdr;
  ReadingFile(FileName, [&] {
    RequireFile(FileName);
    TStringList lines;
    lines.LoadFromFile(FileName);
    hdr = HdrOfLines(lines, FileName);
  });
  return hdr;
}

std::unique_ptr<LRDsc> LRSMFv2::ReadHdr(const TStringList& Lines) const {
  return HdrOfLines(Lines, "");
}

// Appends one item per line of DataFile; each is appended before Fill(words, item) fills it.
template <class Fill> void LRSMFv2::ReadSMF(const std::string& DataFile, Fill FillItem) {
  ReadingFile(DataFile, [&] {
    RequireFile(DataFile);
    TStringList lines, words;
    lines.LoadFromFile(DataFile);
    ReadEachLine(DataFile, 0, lines.Count(), [&](int i) {
      LRDsc& item = Items(Add(std::make_unique<LRDsc>()));
      words.SetDelimitedText(lines[i], ' ');
      FillItem(words, item);
    });
  });
}

void LRSMFv2::ReadSMFV1(const std::string& DataFile, const std::string& HeaderFile) {
  const auto hdr = ReadHdr(HeaderFile);
  ReadSMF(DataFile, SMFV1Entries(HeaderName(*hdr, IncompatibleText(HeaderFile, DataFile))));
}

void LRSMFv2::ReadSMFV2(const std::string& DataFile, const std::string& HeaderFile) {
  const auto hdr = ReadHdr(HeaderFile);
  ReadSMF(DataFile, SMFV2Entries(HeaderName(*hdr, IncompatibleText(HeaderFile, DataFile))));
}

void LRSMFv2::ReadSMFV1SL(const std::string& DataFile, const TStringList& Names) {
  ReadSMF(DataFile, SMFV1Entries(ListName(Names)));
}

void LRSMFv2::ReadSMFV2SL(const std::string& DataFile, const TStringList& Names) {
  ReadSMF(DataFile, SMFV2Entries(ListName(Names)));
}

void LRSMFv2::ReadSVMWithHeader(const std::string& DataFile, const LRDsc& Hdr,
                                const std::string& MissingText) {
  ReadingFile(DataFile, [&] {
    RequireFile(DataFile);
    TStringList lines;
    lines.LoadFromFile(DataFile);
    const auto nameOf = HeaderName(Hdr, MissingText);
    ReadEachLine(DataFile, 0, lines.Count(), [&](int i) {
      auto item = std::make_unique<LRDsc>();
      item->ReadLnSVM(lines[i]);
      LRDsc& added = Items(Add(std::move(item)));
      for (int k = 0; k < added.Count(); ++k) added.Items(k)->Nme = nameOf(added.Items(k)->Idx);
    });
  });
}

void LRSMFv2::ReadSVM(const std::string& DataFile, const std::string& HeaderFile) {
  const auto hdr = ReadHdr(HeaderFile);
  ReadSVMWithHeader(DataFile, *hdr, IncompatibleText(HeaderFile, DataFile));
}

void LRSMFv2::ReadSVMSL(const std::string& DataFile, const TStringList& Header) {
  const auto hdr = ReadHdr(Header);
  ReadSVMWithHeader(DataFile, *hdr, "ERROR: File " + DataFile + " incompatible with header");
}

void LRSMFv2::WriteSVM(const std::string& DataFile, const std::string& HeaderFile) const {
  TStringList data, header;
  for (const auto& item : items_) {
    data.Add(item->WriteSVM());
    for (const RDsc& e : *item) {
      if (e.Idx < 1) throw ListIndexError(static_cast<long long>(e.Idx) - 1);
      while (header.Count() < e.Idx) header.Add("");
      header[e.Idx - 1] = std::to_string(e.Idx) + ". " + e.Nme;
    }
  }
  data.SaveToFile(DataFile);
  header.SaveToFile(HeaderFile);
}

TStringList LRSMFv2::SMFv2ToStrList() const {
  TStringList names;
  for (const auto& item : items_)
    for (const RDsc& e : *item) {
      if (e.Idx < 0) throw ListIndexError(e.Idx);
      while (names.Count() <= e.Idx) names.Add("");
      names[e.Idx] = e.Nme;
    }
  std::erase(names.Lines, std::string());
  return names;
}

int32_t LRSMFv2::GetSizeMax(bool Rescan) {
  if (SizeMax > 0 && !Rescan) return SizeMax;
  for (const auto& item : items_) SizeMax = std::max(SizeMax, item->Count());
  return SizeMax;
}

void LRSMFv2::Shuffle() {
  for (int n = Count(); n > 1; --n) {
    const int r = Random(n);
    std::rotate(items_.begin() + r, items_.begin() + r + 1, items_.end()); // item r to the end
  }
}

double LRSMFv2::Compare(LRDsc& a, LRDsc& b) {
  switch (Metric) {
  case MetricEuclid:
    return EuclidianDscl(a, b);
  case MetricTanimotoPow:
    return TanDsclA(a, b, MetricParam);
  case MetricRBF:
    return RBF(a, b, MetricParam);
  case MetricCosinePow:
    return CosKernA(a, b, MetricParam);
  default:
    std::cout << "BUG: Metric " << Metric << " not implemented" << std::endl;
    return std::numeric_limits<double>::quiet_NaN();
  }
}

double LRSMFv2::CompareElements(int i, int j) {
  LRDsc& a = Items(i);
  return Compare(a, Items(j));
}

double LRSMFv2::CompareElementsToExt(int i, LRDsc& v) {
  return Compare(Items(i), v);
}

} // namespace pardel
