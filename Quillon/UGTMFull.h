// The GTM model on dense data: the SVM readers with their size limits, the pre-processing of
// the descriptor columns, and the initialisation of a new map from principal components.
#pragma once

#include "UGTMBase.h"
#include "utextreader.h"

#include <string>

namespace pardel {

class TGTMFull : public TGTMBase, public TRangeReaders<TGTMFull, TMatrix> {
public:
  TMatrix Data;       // descriptor values as read, rows 1..N, columns 1..D
  TVector Mean;       // column centres, 1..D: (x - Mean[j]) / SD[j] is the pre-processing
  TVector SD;         // column scales, 1..D
  TMatrix PC123;      // loadings on the first three principal axes times sqrt(eigenvalue), D x 3
  double beta = 0;    // inverse noise variance
  int Preprocess = 1; // 0 none, 1 standardise, 2 centre, 3 map into [-1, 1], 4 map then centre
  TMatrix Z;          // the pre-processed rows in use, rows 1..N, columns 1..D
  int RowsD = 0;      // the largest descriptor index of the rows last read to project
  int RowsBeyondLine = 0; // the first line of those rows with an entry beyond D, 0 for none

  TGTMFull() = default;
  static std::unique_ptr<TGTMBase> Create();

  void DimMean();
  void DimMean(int Ub);
  void DimSD();
  void DimSD(int Ub);
  void DimPC123();
  void DimPC123(int Ub1, int Ub2);

  using TGTMBase::Init;
  void Init() override;
  // A new model also gets PC123, W and beta from the principal components of Z.
  void Init(int K, int M, double sigma) override;
  using TGTMBase::Project;
  void Project() override;

  // Training rows: N, D, Data, Z and (unless the model was loaded) Mean and SD. Line i read is
  // row i; D is the largest index of any entry, whatever the order of a line's entries, and an
  // index above MaxBound is refused at its line, and lines without a descriptor by
  // NoDataToTrainOn. An index below 1 is dropped and a repeated one keeps its last value, both
  // counted on the reader (IndexFaults). nMax < 0 reads to the end, otherwise the read stops once
  // nMax lines (at least one) have been read.
  virtual void ReadMols(TTextReader& Reader, int nMax);
  // Rows to project, scaled with the model's Mean and SD into Rows (n x D); entries beyond D
  // are dropped; RowsD receives the largest index read, RowsBeyondLine the reader's first line
  // with an entry beyond D (0 for none). The model's own rows are not touched.
  virtual void ReadMols(TTextReader& Reader, TMatrix& Rows, int& n, int nMax);
  // The range and file forms of both.
  using TRangeReaders::ReadMols;
  // Projects n pre-processed rows; provided by the trainers.
  virtual void Project(const TMatrix& Rows, int n);

private:
  void InitFromPrincipalComponents();
};

} // namespace pardel
