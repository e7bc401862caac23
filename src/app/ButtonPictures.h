#pragma once
// The pictures of the button bar, drawn in code from a small glyph description
// per picture id: lines, rectangles, discs, polygons, curves and short texts
// on a 16 x 16 grid.
#include <QIcon>
#include <QPixmap>
#include <string>

namespace vornel {

// The picture of a button-bar picture id; a null pixmap for an unknown id.
QPixmap ButtonPixmap(const std::string& id);
QIcon ButtonPicture(const std::string& id);

} // namespace vornel
