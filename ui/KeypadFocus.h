// The keypad from the keyboard: each group of keys (a page, the digit pad) is one stop of the Tab
// key, and the arrow keys move among its keys. The pointer never gives a key the focus.
#pragma once

class QWidget;
class SpeedButton;

/// The group's entry key (the first enabled one, in reading order) becomes the group's stop of the
/// Tab key; the other keys stay out of the Tab chain.
void MakeKeyGroupReachable(QWidget* group);

/// Moves the focus from the focused key to its neighbour: Left and Right go back and forth in
/// reading order (round from the last key to the first), Up and Down to the nearest key of the row
/// above or below, Home and End to the first and the last key. The key reached becomes the group's
/// Tab stop. True when `key` is one of these keys (even at an edge, where the focus stays).
bool MoveAmongKeys(SpeedButton* focused, int key);
