// Vectors, matrices and the kernel error code shared by every numerical routine.
//
// Arrays are handles: copying one shares the elements. Data live at indices 1..Ub;
// element 0 (row 0, column 0) exists, holds 0 and takes part in no computation.
// A matrix keeps its elements in one contiguous block, row by row, so that hot loops
// can take a row pointer once and walk memory in order.
#pragma once

#include <complex>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace pardel {

constexpr int MaxBound = 32767;

enum : int {
  KernelOk = 0,
  KernelNonConvergence = -1,
  KernelSingular = -2,
  KernelBadDimension = -3,
  KernelNotPositiveDefinite = -4,
};

void SetErrCode(int ErrCode);
int MathErr();
double DefaultVal(int ErrCode, double DefVal);
void SetAutoInit(bool AutoInit);
bool AutoInit();

using Complex = std::complex<double>;

// Fresh storage of n zero elements. Numbers come from calloc, which hands large blocks over
// as untouched zero pages: an array costs memory only where it is written, so a model's big
// matrices take none until its training first fills them.
template <class T> std::shared_ptr<T[]> ZeroStore(size_t n) {
  if constexpr (std::is_arithmetic_v<T>) {
    T* p = static_cast<T*>(std::calloc(n, sizeof(T)));
    if (!p) throw std::bad_alloc();
    return std::shared_ptr<T[]>(p, [](T* q) { std::free(q); });
  } else {
    return std::make_shared<T[]>(n);
  }
}

// A one-dimensional handle over elements of type T. It either owns its storage or views
// a row of a matrix (sharing the matrix's storage, so the row lives as long as it does).
template <class T> class TArray {
public:
  TArray() = default;

  T& operator[](int i) const { return data_[i]; }
  T* Data() const { return data_; }
  int Length() const { return len_; }
  int High() const { return len_ - 1; }
  bool Empty() const { return len_ == 0; }
  // True when both handles share the same elements.
  bool SameAs(const TArray& o) const { return data_ == o.data_; }

  // Resizes to 0..Ub keeping what fits, zero-filling the rest; empty outside 0..MaxBound.
  void Dim(int Ub) {
    if (Ub < 0 || Ub > MaxBound) {
      *this = TArray();
      return;
    }
    auto store = ZeroStore<T>(static_cast<size_t>(Ub) + 1);
    if (!AutoInit())
      for (int i = 0; i < len_ && i <= Ub; ++i) store[i] = data_[i];
    owner_ = store;
    data_ = store.get();
    len_ = Ub + 1;
  }

  // A view of len elements at data, kept alive by owner (used for matrix rows).
  TArray(std::shared_ptr<void> owner, T* data, int len)
      : owner_(std::move(owner)), data_(data), len_(len) {}

private:
  std::shared_ptr<void> owner_;
  T* data_ = nullptr;
  int len_ = 0;
};

// A two-dimensional handle: rows 0..Ub1, columns 0..Ub2 in one contiguous block.
// M[i] is a cheap row reference (a pointer); M.Row(i) makes a shared row handle.
template <class T> class TArray2 {
public:
  TArray2() = default;

  T* operator[](int i) const { return data_ + static_cast<size_t>(i) * cols_; }
  TArray<T> Row(int i) const { return TArray<T>(owner_, (*this)[i], cols_); }
  int Length() const { return rows_; }    // number of rows
  int RowLength() const { return cols_; } // number of columns
  int High() const { return rows_ - 1; }
  int ColHigh() const { return cols_ - 1; }
  bool Empty() const { return rows_ == 0; }
  bool SameAs(const TArray2& o) const { return data_ == o.data_; }

  void Dim(int Ub1, int Ub2) {
    if (Ub1 < 0 || Ub2 < 0 || Ub1 > MaxBound || Ub2 > MaxBound) {
      *this = TArray2();
      return;
    }
    const int rows = Ub1 + 1, cols = Ub2 + 1;
    auto store = ZeroStore<T>(static_cast<size_t>(rows) * static_cast<size_t>(cols));
    if (!AutoInit())
      for (int i = 0; i < rows_ && i < rows; ++i)
        for (int j = 0; j < cols_ && j < cols; ++j)
          store[static_cast<size_t>(i) * cols + j] = (*this)[i][j];
    owner_ = store;
    data_ = store.get();
    rows_ = rows;
    cols_ = cols;
  }

private:
  std::shared_ptr<T[]> owner_;
  T* data_ = nullptr;
  int rows_ = 0;
  int cols_ = 0;
};

using TVector = TArray<double>;
using TIntVector = TArray<int32_t>;
using TCompVector = TArray<Complex>;
using TBoolVector = TArray<bool>;
using TStrVector = TArray<std::string>;
using TMatrix = TArray2<double>;
using TIntMatrix = TArray2<int32_t>;
using TCompMatrix = TArray2<Complex>;
using TBoolMatrix = TArray2<bool>;
using TStrMatrix = TArray2<std::string>;

inline void DimVector(TVector& V, int Ub) {
  V.Dim(Ub);
}
inline void DimIntVector(TIntVector& V, int Ub) {
  V.Dim(Ub);
}
inline void DimCompVector(TCompVector& V, int Ub) {
  V.Dim(Ub);
}
inline void DimBoolVector(TBoolVector& V, int Ub) {
  V.Dim(Ub);
}
inline void DimStrVector(TStrVector& V, int Ub) {
  V.Dim(Ub);
}
inline void DimMatrix(TMatrix& M, int Ub1, int Ub2) {
  M.Dim(Ub1, Ub2);
}
inline void DimIntMatrix(TIntMatrix& M, int Ub1, int Ub2) {
  M.Dim(Ub1, Ub2);
}
inline void DimCompMatrix(TCompMatrix& M, int Ub1, int Ub2) {
  M.Dim(Ub1, Ub2);
}
inline void DimBoolMatrix(TBoolMatrix& M, int Ub1, int Ub2) {
  M.Dim(Ub1, Ub2);
}
inline void DimStrMatrix(TStrMatrix& M, int Ub1, int Ub2) {
  M.Dim(Ub1, Ub2);
}

// Whether cells FirstCol..LastCol of rows 1..Rows of X, or entries 1..Count of V, are all
// finite numbers.
bool AllFinite(const TMatrix& X, int Rows, int FirstCol, int LastCol);
bool AllFinite(const TVector& V, int Count);

} // namespace pardel
