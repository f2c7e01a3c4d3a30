// The run drivers of the map builder: one call trains a map or projects data on one, writing
// its progress to the run log, and the procedures that the drivers share.
#pragma once

#include "UGTMMN.h"
#include "UGTMResults.h"
#include "UGTMXML.h"
#include "ULinAlgSparse.h"
#include "UcGTM.h"
#include "ugtm_options.h"
#include "utextreader.h"

#include <string>

namespace pardel {

// The kind of run, the pre-processing and the map parameters of a model file into Options,
// then the options block into the log (which refuses an invalid set-up).
void ReadGTMModel(TRGtmOptions& Options, const std::string& FileName, TRunLog& Log);
// Reads a model file into a dense or sparse model, then sets its ModelLoaded to Loaded. Values
// that are not numbers (read as 0), and elements passed over, get one warning line each in Log.
void ReadGTMModel(TGTMBase& Model, const std::string& FileName, bool Loaded, TRunLog& Log);

// Training rows of InputFile into the model (its first TrainLines lines when TrainLines > 0,
// the rest then projected when UseModel), and with UseModel every row of ProjectFile into
// Rows, scaled with the model's means and scales. A new model takes Preprocess. A file with
// values that are not numbers (read as 0) gets one warning line in Log.
void SetGTMMols(TGTMFull& Model, TMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel, int Preprocess,
                TRunLog& Log);

// With Project: projects the RowCount rows (or, with none, the model's own rows) and sets LL
// to their mean log-likelihood; with SaveInfo the rows also go, appended, into Base + "Z.mat"
// and, on the first three principal axes, Base + "Z3D.mat" (each at Place(its name)), values
// that are not numbers refused as the projection's. Returns LL.
double ProjectData(TcGTM& Model, int RowCount, double& LL, const TMatrix& Rows, bool SaveInfo,
                   bool Project, const std::string& Base, const TResultPlace& Place);

// One classic run: optional model load, data, set-up of the map, training, model file,
// projection and result files, which replace an earlier run's only when the run succeeds.
void DoClassicGTM(const TRGtmOptions& Options, TRunLog& Log);

// Training rows of InputFile into the model's sparse data (the first TrainLines lines when
// TrainLines > 0, the rest then projected when UseModel), and with UseModel every row of
// ProjectFile into Rows; RowCount is the number of lines read as rows to project, one row
// each, also where no value of the line lies within the model's D. Values that are not
// numbers are logged as in the dense form.
void SetGTMMols(TGTMSparse& Model, TSMatrix& Rows, int& RowCount, const std::string& InputFile,
                const std::string& ProjectFile, int TrainLines, bool UseModel, TRunLog& Log);

// With Project: projects the rows (or, with none, the model's own rows). Returns 0; a sparse
// projection writes no file.
double ProjectData(TuGTMMN& Model, const TSMatrix& Rows, int RowCount, bool Project);

// One multinomial run: optional model load, data, set-up of the map, training, model file,
// projection and result files, which replace an earlier run's only when the run succeeds.
void DoMultinomialGTM(const TRGtmOptions& Options, TRunLog& Log);

// A classic map trained block by block of BlockSize rows, then projection block by block.
// Every block is read once before the first iteration, so that a damaged block is refused at
// once.
void DoClassicGTMB(const TRGtmOptions& Options, TRunLog& Log);

// A classic map trained by the incremental EM in increments of BlockSize rows.
void DoIncrementalGTM(const TRGtmOptions& Options, TRunLog& Log);

// A multinomial map trained block by block of BlockSize rows; every block is read once before
// the first iteration.
void DoMultinomialGTMB(const TRGtmOptions& Options, TRunLog& Log);

// Appends a banner to the log.
void Welcome(TRunLog& Log);

// SVM lines of an open reader into Rows (cell (i, index, value) for the i-th line read) and
// their labels into Labels[1..]; an index below 1 keeps no cell, each entry of a repeated index
// its own. At least one line is read; then lines up to Limit (all when Limit < 0), stopping at
// the end of the file.
void ReadMols(TTextReader& Reader, TSMatrix& Rows, TVector& Labels, int Limit);
// The lines First .. Last - 1 of a file (counted from 0; to the end when Last <= 0).
void ReadMols(const std::string& FileName, TSMatrix& Rows, TVector& Labels, int First, int Last);
void ReadMols(const std::string& FileName, TSMatrix& Rows, int First, int Last);

// The steps of the map builder's "OK" that decide a run.

// Fills the automatic width, the number of samples and the regularisation of a training run.
void SetTrainDefaults(TRGtmOptions& Options);
// The options block of a training run; an invalid set-up is logged and raised as
// EGTMOptionsError, a number of samples outside 1..32767 included.
void WriteTrainOptions(const TRGtmOptions& Options, TRunLog& Log);
// Runs the driver of the options' kind of run and block size.
void RunDriver(const TRGtmOptions& Options, TRunLog& Log);

} // namespace pardel
