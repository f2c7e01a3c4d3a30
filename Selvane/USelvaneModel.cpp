#include "USelvaneModel.h"

#include "UGTMXML.h"

namespace pardel {

RMapModel ReadMapModel(const std::string& FileName) {
  TGTMXML reader;
  TGTMFull model;
  reader.ReadGTMModel(model, FileName);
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
