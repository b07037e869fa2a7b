#pragma once
// What a cursor adapter asks of the objects around it that show or take its
// cursor: the grids that show it and the window that takes it as a main
// cursor. A grid or a window offers these by implementing the interface;
// the adapter uses it only when the object it is given has it.

#include <QString>

namespace ajustor {

class ccursoradapter;

/// A grid that shows an adapter's cursor. A fill replaces the cursor with a
/// new one, so the grid lets go of the old one before and takes the new one
/// after; it must never read a cursor between the two calls.
class AdapterGrid {
public:
    virtual ~AdapterGrid() = default;
    /// Lets go of the cursor; false refuses the operation that would
    /// replace it.
    virtual bool SaveDataSource() = 0;
    /// Shows the cursor now open under its record source, on its current
    /// row; false fails the operation.
    virtual bool RestoreDataSource() = 0;
    /// Reads the rows again: rows came or went, values or their order changed.
    virtual void RefreshRows() = 0;
};

/// A window that keeps the adapters that offer themselves as its main
/// cursors.
class MainCursorWindow {
public:
    virtual ~MainCursorWindow() = default;
    /// The aliases of its main cursors, comma-separated.
    virtual QString MainCursor() const = 0;
    virtual void AddMainCursor(ccursoradapter* adapter) = 0;
};

} // namespace ajustor
