// Sparse descriptor vectors, their metrics and descriptor data sets with their files.
#pragma once

#include "ustrlist.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pardel {

// Errors of the descriptor files and the metrics; what() is the text the user sees.
struct EDscError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One descriptor entry: index (1 for the first descriptor), value and name.
struct RDsc {
  int32_t Idx = 0;
  double Val = 0;
  std::string Nme;
};
using PRDsc = RDsc*;

// The label of an item whose label is unknown.
constexpr double UnknownLabel = -1.0E9;

// One sparse descriptor vector: a label and the entries it owns, in the order they were added.
// Entries live in one contiguous block: a PRDsc handed out stays valid until the vector next
// gains or loses an entry or is sorted.
class LRDsc {
public:
  bool Sorted = false; // the entries are known to ascend by Idx
  double Label = UnknownLabel;

  int Count() const { return static_cast<int>(entries_.size()); }
  // Checked access; a position outside 0..Count-1 raises "List index (%d) out of bounds".
  PRDsc Items(int i);
  const RDsc* Items(int i) const;
  std::vector<RDsc>::const_iterator begin() const { return entries_.begin(); }
  std::vector<RDsc>::const_iterator end() const { return entries_.end(); }

  // Room for Capacity entries, so that appending them does not move the others.
  void SetCapacity(int Capacity) {
    if (Capacity > Count()) entries_.reserve(Capacity);
  }
  // Sorted False, Label unknown, no entries.
  void Clear();
  int Add(RDsc r);
  void Insert(int i, RDsc r); // i in 0..Count
  RDsc GetRDsc(int i) const;
  void SetRDsc(int i, RDsc r);
  void Delete(int i);
  // Removes the entry p points to and returns its former position; -1 when p is not an entry.
  int Remove(const RDsc* p);
  void RemoveIdx(int32_t x);
  // The first entry with that index (or name, case-sensitive), nullptr when there is none.
  PRDsc FindRDscIdx(int32_t x);
  const RDsc* FindRDscIdx(int32_t x) const;
  PRDsc FindRDscNme(std::string_view s);
  void DoSort();
  // A copy with the same label and entries, marked unsorted.
  std::unique_ptr<LRDsc> Duplicate() const;
  void Rescale(double f);
  // Merges other (sorted, distinct indices, not empty) into this vector and sorts it.
  void Addition(const LRDsc& other);
  // Appends the entries of one SVM line and takes its label ("?" keeps the label).
  void ReadLnSVM(std::string_view line);
  // One SVM line: "?" for an unknown label; values of magnitude 1E-18 or less are left out,
  // except in the last entry, which is always written.
  std::string WriteSVM() const;
  std::string WriteLnSVM() const { return WriteSVM() + '\n'; }

private:
  std::vector<RDsc> entries_;
};

// Sort order of entries: 1 when a's index is greater, -1 when smaller, 0 when equal.
int CompareDscl(const RDsc* a, const RDsc* b);
std::unique_ptr<LRDsc> AddDscl(const LRDsc& a, const LRDsc& b);
void ScalProdDscl(LRDsc& v, double f);

// Appends the entries of the "index:value" words of an SVM line (the words after its label),
// each named "Dsc" + the index text. A value that is not a number raises EConvertError when
// StrictValue, else it gives 0 and adds one to NotNumbers when that is given.
void AddSVMEntries(LRDsc& V, std::string_view Words, bool StrictValue, int* NotNumbers = nullptr);

// Metrics. Every argument not marked sorted is sorted in place first; a vector with a negative
// index raises EDscError.
double EuclidianDscl(LRDsc& a, LRDsc& b);
double DotProdDscl(LRDsc& a, LRDsc& b);
double TanDscl(LRDsc& a, LRDsc& b);
double TanDsclA(LRDsc& a, LRDsc& b, double p);
double RBF(LRDsc& a, LRDsc& b, double s);
double CosKern(LRDsc& a, LRDsc& b);
double CosKernA(LRDsc& a, LRDsc& b, double p);

enum : int32_t {
  MetricEuclid = 1,
  MetricTanimotoPow = 2,
  MetricRBF = 3,
  MetricCosinePow = 4,
};

// A data set: the descriptor vectors it owns, in file order, and the metric between them.
class LRSMFv2 {
public:
  int32_t Metric = MetricEuclid;
  double MetricParam = 1.0; // exponent of metrics 2 and 4, kernel width of metric 3
  int32_t SizeMax = 0;      // largest item length found by GetSizeMax; 0 = not known

  int Count() const { return static_cast<int>(items_.size()); }
  // Checked access; a position outside 0..Count-1 raises "List index (%d) out of bounds".
  LRDsc& Items(int i);
  const LRDsc& Items(int i) const;
  int Add(std::unique_ptr<LRDsc> item);
  void Delete(int i);
  // Frees every item; SizeMax 0.
  void Clear();

  // Header files: one "index. name" line per descriptor. A new vector of the entries (Val 0).
  std::unique_ptr<LRDsc> ReadHdr(const std::string& FileName) const;
  std::unique_ptr<LRDsc> ReadHdr(const TStringList& Lines) const;
  // Readers append to the items already held; a file that does not exist, or a data index that
  // the header lacks, raises EDscError with the reader's text. Errors of a file are EFileErrors
  // of it, at the line that failed, carrying the reader's own error.
  void ReadSMFV1(const std::string& DataFile, const std::string& HeaderFile);
  void ReadSMFV2(const std::string& DataFile, const std::string& HeaderFile);
  void ReadSVM(const std::string& DataFile, const std::string& HeaderFile);
  // Names[k - 1] names descriptor k.
  void ReadSMFV1SL(const std::string& DataFile, const TStringList& Names);
  void ReadSMFV2SL(const std::string& DataFile, const TStringList& Names);
  void ReadSVMSL(const std::string& DataFile, const TStringList& Header);
  void WriteSVM(const std::string& DataFile, const std::string& HeaderFile) const;

  // The names of the indices used, in ascending index order.
  TStringList SMFv2ToStrList() const;
  int32_t GetSizeMax(bool Rescan);
  // Reorders the items with draws of the process-wide generator.
  void Shuffle();

  // The metric between items i and j (item i first), or item i and v. An unknown metric code
  // writes "BUG: Metric <code> not implemented" to standard output and gives NaN.
  double CompareElements(int i, int j);
  double CompareElementsToExt(int i, LRDsc& v);

private:
  template <class Entry> void ReadSMF(const std::string& DataFile, Entry MakeEntry);
  void ReadSVMWithHeader(const std::string& DataFile, const LRDsc& Hdr,
                         const std::string& MissingText);
  double Compare(LRDsc& a, LRDsc& b);

  std::vector<std::unique_ptr<LRDsc>> items_;
};

} // namespace pardel
