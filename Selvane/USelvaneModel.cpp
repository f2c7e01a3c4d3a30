#include "USelvaneModel.h"

#include "UGTMXML.h"
#include "ufileerror.h"

namespace pardel {

namespace {

// Whether FileName holds a multinomial map, as a run reads the kind of its model.
bool HoldsMultinomialMap(const std::string& FileName) {
  TRGtmOptions options;
  try {
    TGTMXML().ReadGTMModel(options, FileName);
  } catch (const std::runtime_error&) {
    return false; // not even the kind can be read: the dense reader's refusal says why
  }
  return options.GtmType == MULTINOMIAL;
}

} // namespace

RMapModel ReadMapModel(const std::string& FileName) {
  TGTMXML reader;
  TGTMFull model;
  try {
    reader.ReadGTMModel(model, FileName);
  } catch (const EFileError& e) {
    // A multinomial model lacks what a classic one has (its pre-processing first): the
    // refusal says why the file cannot be shown rather than what it lacks.
    if (HoldsMultinomialMap(FileName))
      RefuseAt(FileName, e.Line,
               EMultinomialMap("This viewer shows classic maps; the file holds a multinomial "
                               "map."));
    throw;
  }
  RMapModel fields;
  fields.D = model.D;
  fields.K = model.K;
  fields.M = model.M;
  fields.Sigma = model.sigma;
  fields.MatX = model.MatX;
  fields.MatM = model.MatM;
  return fields;
}

} // namespace pardel
