#include "USelvaneModel.h"

#include "UGTMXML.h"

#include <string>

namespace pardel {

RMapModel ReadMapModel(const std::string& FileName) {
  TGTMXML reader;
  TGTMFull model;
  reader.ReadGTMModel(model, FileName);
  if (model.K < 1)
    throw EGTMError("ERROR: the number of samples K (" + std::to_string(model.K) +
                    ") must be at least 1.");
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
