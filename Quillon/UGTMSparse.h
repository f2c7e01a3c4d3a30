// The GTM model on sparse data: the SVM readers that keep only the entries a line lists, and
// banded initial weights that need no principal components.
#pragma once

#include "UGTMBase.h"
#include "ULinAlgSparse.h"
#include "utextreader.h"

#include <string>

namespace pardel {

class TGTMSparse : public TGTMBase, public TRangeReaders<TGTMSparse, TSMatrix> {
public:
  TSMatrix S; // the training rows: one cell (row, descriptor, value) per entry read

  TGTMSparse() = default;
  static std::unique_ptr<TGTMBase> Create();

  using TGTMBase::Init;
  // The base Init(), then R sized K x N.
  void Init() override;
  // The base Init(K, M, sigma); a new model gets weights falling linearly from 1 on the
  // diagonal descriptor = trait; then every column of W is scaled to sum 1.
  void Init(int K, int M, double sigma) override;
  using TGTMBase::Project;
  void Project() override;

  // Training rows added to S: line i read is row i, D is the largest descriptor index of S.
  // nMax < 0 reads to the end, otherwise the read stops once nMax lines (at least one) have
  // been read. Rows beyond 32767, indices above 32767 and negative values (the values are
  // counts) are refused at their line. An entry of an index below 1 keeps no cell; each entry of
  // a repeated index keeps its own, so that "91:1 91:1" counts 2. Both are counted on the reader
  // (IndexFaults).
  virtual void ReadMols(TTextReader& Reader, int nMax);
  // Rows to project added to Rows by the same rules; an entry beyond the model's D is dropped
  // and counted on the reader (BeyondModel). n becomes the largest row of Rows that holds a
  // cell.
  virtual void ReadMols(TTextReader& Reader, TSMatrix& Rows, int& n, int nMax);
  // The range and file forms of both.
  using TRangeReaders::ReadMols;
  // Projects sparse rows; provided by the multinomial trainer.
  virtual void Project(const TSMatrix& Rows);

private:
  void BandedWeights();
};

} // namespace pardel
