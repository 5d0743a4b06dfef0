#pragma once
// The side view on the page: the window's panel (the VGA's state, the DAC with the entry pointed
// at) and its view of the four planes (side_view.h), drawn for the page while it is open. The
// entry pointed at is the panel's cell under the pointer, or the DAC register of the picture's
// pixel under it.

#include "machine/machine.h"
#include "vga/picture.h"

namespace host {

class PageSideView {
public:
    void open(bool open)
    {
        open_ = open;
        stale_ = true;
    }
    bool is_open() const { return open_; }
    void point_at_panel(int x, int y);
    void point_at_picture(double x, double y);  // fractions of the picture's width and height

    // Called at every frame the page shows or times: draws when the picture has changed, the
    // pointer has moved, or a tenth of a second has passed (the time and frame move on).
    void follow(const pc::Machine& machine, const pc::Picture& picture, bool picture_changed);

private:
    bool open_ = false;
    bool stale_ = true;
    int pointed_ = -1;
    double picture_x_ = -1, picture_y_ = -1;  // the pointer over the picture, or -1
    pc::Nanoseconds drawn_at_ = 0;
};

}  // namespace host
