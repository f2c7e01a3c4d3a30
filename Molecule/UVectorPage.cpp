/*
 * Builds page entities. StartPath seeds a path with its first point and the default pen and brush,
 * Add appends to the page's list, and MoveCircle repositions a circle in place.
 */
#include "UVectorPage.h"

namespace pardel {

TVPath StartPath(double X, double Y) {
  TVPath Path;
  Path.Points.push_back({X, Y});
  return Path;
}

size_t TVPage::Add(TVEntity Entity) {
  FEntities.push_back(std::move(Entity));
  return FEntities.size() - 1;
}

bool TVPage::MoveCircle(size_t Index, double CX, double CY) {
  if (Index >= FEntities.size()) return false;
  // get_if yields null when the entity is a path or a text, so those are refused and left
  // unchanged.
  TVCircle* Circle = std::get_if<TVCircle>(&FEntities[Index]);
  if (Circle == nullptr) return false;
  Circle->CX = CX;
  Circle->CY = CY;
  return true;
}

} // namespace pardel
