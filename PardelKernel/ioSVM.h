// SVM descriptor lines: one item a line, a label then "index:value" words separated by blanks.
#pragma once

#include "Pardel_descriptor.h"

#include <fstream>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pardel {

struct SVMFileException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One SVM line as a new vector. A label that is not a number gives minus infinity, a value
// that is not a number gives 0. Raises EListError "List index (0) out of bounds" for a line
// without a label word and "List index (1) out of bounds" for an entry word without ":", and
// EConvertError ""<text>" is an invalid integer" for an index that is not a decimal integer.
std::unique_ptr<LRDsc> ReadLnSVM(std::string_view Line);
// As above, and adds to NotNumbers the number of values that are not numbers (read as 0).
std::unique_ptr<LRDsc> ReadLnSVM(std::string_view Line, int& NotNumbers);
// In words, what an error of ReadLnSVM means for the line it read: a list error at position
// 0, a line without a label; at position 1, an entry without ":"; a conversion error, an index
// that is not an integer or (from a file) a value that is not a number. Empty for any other.
std::string SVMErrorCause(const std::exception& Error);
// What a line's repeated index means to its reader: a classic map's row has one value per
// descriptor, so the last value of the line stands; a sparse map's row is a list of counts, each
// entry a cell of its own, so "91:1 91:1" counts 2.
enum class ERepeatedIndex { KeepLast, CountEach };
// Takes out of V the entries that name no descriptor (an index below 1, 0 or negative), and by
// the rule KeepLast all but one entry of an index repeated in the line, which keeps the last
// value in the place of the first; CountEach keeps every entry of a repeated index in its place.
// Returns how many entries had an index below 1 or repeated one before them in the line, by
// either rule; a line whose indices ascend from 1 on is left as it is.
int DropIndexFaults(LRDsc& V, ERepeatedIndex Rule);
// The next line of F (LF, CR or CR LF ends it) as above, except that a value that is not a
// number raises EConvertError ""<text>" is an invalid float".
std::unique_ptr<LRDsc> ReadLnSVM(std::istream& F);
// The vector as one line without line end: the label and every entry, zeros included, in
// general notation with 15 significant digits.
std::string WriteLnSVM(const LRDsc& V);

// Opens FileName for reading; raises SVMFileException "ERROR: File <name> does not exist".
void OpenSVM(const std::string& FileName, std::ifstream& F);
void CloseSVM(std::ifstream& F);

} // namespace pardel
