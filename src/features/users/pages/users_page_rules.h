#pragma once

namespace tovran {

// What the users page decides from widths and state, apart from drawing.

// The approval queue stands beside the directory from this page width on.
constexpr int usersQueueBesideWidth = 1180;
// The directory shows a table from this directory width on, cards below it.
constexpr int usersTableWidth = 900;
constexpr int usersQueueWidth = 360;
constexpr int usersColumnGap = 14;

inline bool usersQueueBeside(int pageWidth) { return pageWidth >= usersQueueBesideWidth; }
inline bool usersDirectoryAsTable(int directoryWidth) { return directoryWidth >= usersTableWidth; }

// Beside the directory a queue with rows takes the full height; under it,
// 520. An empty queue is 265 high either way.
inline int usersQueueHeight(bool beside, bool hasRows, int availableHeight) {
    if (!hasRows) return 265;
    return beside ? availableHeight : 520;
}

// Room for the table header, five rows and the paging row.
constexpr int usersDirectoryMinimumHeight = 460;

// The height under which the page scrolls as a whole instead of squeezing
// the directory: the toolbar, the directory's minimum and, when the queue
// stands under it, the queue.
inline int usersContentMinimumHeight(bool beside, int toolbarHeight, int toolbarGap, int queueHeight) {
    const int directory = toolbarHeight + toolbarGap + usersDirectoryMinimumHeight;
    return beside ? directory : directory + usersColumnGap + queueHeight;
}

// The filter row's search box is 280 wide. Where the row would just miss one
// line, the box gives up width, down to 220, rather than send the row's last
// controls to a line of their own; short of that the row wraps as before.
constexpr int usersSearchWidth = 280;
constexpr int usersSearchMinimumWidth = 220;
inline int usersSearchWidthFor(int rowWidth, int othersWidth) {
    const int room = rowWidth - othersWidth;
    return room < usersSearchWidth && room >= usersSearchMinimumWidth ? room : usersSearchWidth;
}

enum class UserDirectoryView { loading, error, rows, empty };

// Rows win over everything; without rows a running load shows a spinner and
// a failure shows itself in place.
inline UserDirectoryView userDirectoryView(bool isLoadingUsers, bool hasError, bool hasRows) {
    if (isLoadingUsers && !hasRows) return UserDirectoryView::loading;
    if (hasError && !hasRows) return UserDirectoryView::error;
    if (hasRows) return UserDirectoryView::rows;
    return UserDirectoryView::empty;
}

} // namespace tovran
