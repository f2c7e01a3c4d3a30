// Renders vector pages with QPainter: onto an image for the molecule drawer's window, and
// into an SVG file.
#pragma once

#include <string>

#include "UVectorPage.h"
#include "UnitMolDraw.h"

class QImage;
class QPainter;

namespace pardel {

// Paints the page's entities in order, antialiased; page point (x, y) lands on
// (OffsetX + x * ScaleX, OffsetY + y * ScaleY).
void RenderPage(const TVPage& Page, QPainter& Painter, double OffsetX, double OffsetY,
                double ScaleX, double ScaleY);

// Fills the whole image white, then paints the drawer's page at offset (0, 0), scale 1.
void WriteToImage(const TMol2DVec& Drawer, QImage& Image);

// Writes the drawer's page (in its FileFormat, SVG) to FileName, sized as the page;
// raises EFOpenError "Unable to open file "<name>"" when the file cannot be written.
void WriteToFile(const TMol2DVec& Drawer, const std::string& FileName);

} // namespace pardel
