#pragma once
// The arithmetic of the thumbnail grid, in twips: how many rows and columns a surface
// holds, where each cell stands and how far the page scrolls.

#include <cstdint>

namespace dorn::picturelist {

struct GridInput {
    double surfaceWidth = 0, surfaceHeight = 0;  // twips
    int cellWidth = 0, cellHeight = 0;           // the thumbnail, whole twips
    int captionHeight = 195;
    int scrollBarWidth = 255;
    bool labelEnable = true;
    bool scrollAuto = false;
    int fileCount = 0;
};

struct GridLayout {
    int rows = 0;
    int columns = 0;
    bool scrollBarVisible = true;
};

// Rows and columns of the visible page; columns at least 1, rows may be 0. The scroll bar
// is hidden only in automatic mode while every item fits.
GridLayout computeGrid(const GridInput& in);

// The scroll bar's maximum: rows beyond the visible page that the items need.
int scrollMaximum(int fileCount, int columns, int rows);

struct CellPlace {
    int x = 0, y = 0;  // the picture's top-left corner; the caption stands under it
};
// Cell k (from 1) of a page of the given columns.
CellPlace cellPlace(int k, int columns, int cellWidth, int cellHeight, int captionHeight, bool labelEnable);

}  // namespace dorn::picturelist
