// The keypad's keys reached with the Tab and arrow keys: one Tab stop per group, moved with the focus.
#include "ui/KeypadFocus.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

#include "ui/Controls.h"

namespace {

// The group's enabled keys in reading order: by row (the keys of a row share their top edge),
// then from left to right.
std::vector<SpeedButton*> KeysOf(QWidget* group) {
    std::vector<SpeedButton*> keys;
    for (auto* key : group->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly)) {
        if (key->isEnabled()) keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end(), [](const SpeedButton* a, const SpeedButton* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    return keys;
}

// The key of the nearest row above (up) or below whose centre lies nearest the key's centre.
SpeedButton* RowNeighbour(const std::vector<SpeedButton*>& keys, const SpeedButton* from, bool up) {
    SpeedButton* best = nullptr;
    long bestRowDistance = std::numeric_limits<long>::max();
    long bestColumnDistance = std::numeric_limits<long>::max();
    const QPoint centre = from->geometry().center();
    for (SpeedButton* key : keys) {
        const long rowDistance = up ? from->y() - key->y() : key->y() - from->y();
        if (rowDistance <= 0) continue;
        const long columnDistance = std::abs(key->geometry().center().x() - centre.x());
        if (rowDistance < bestRowDistance ||
            (rowDistance == bestRowDistance && columnDistance < bestColumnDistance)) {
            best = key;
            bestRowDistance = rowDistance;
            bestColumnDistance = columnDistance;
        }
    }
    return best;
}

void MoveTabStop(QWidget* group, SpeedButton* stop) {
    for (auto* key : group->findChildren<SpeedButton*>(Qt::FindDirectChildrenOnly))
        key->setFocusPolicy(key == stop ? Qt::TabFocus : Qt::NoFocus);
}

}  // namespace

void MakeKeyGroupReachable(QWidget* group) {
    const std::vector<SpeedButton*> keys = KeysOf(group);
    if (!keys.empty()) MoveTabStop(group, keys.front());
}

bool MoveAmongKeys(SpeedButton* focused, int key) {
    if (focused == nullptr || focused->parentWidget() == nullptr) return false;
    QWidget* group = focused->parentWidget();
    const std::vector<SpeedButton*> keys = KeysOf(group);
    const auto at = std::find(keys.begin(), keys.end(), focused);
    if (at == keys.end()) return false;
    const std::size_t index = std::size_t(at - keys.begin());
    SpeedButton* next = nullptr;
    switch (key) {
        case Qt::Key_Left: next = keys[(index + keys.size() - 1) % keys.size()]; break;
        case Qt::Key_Right: next = keys[(index + 1) % keys.size()]; break;
        case Qt::Key_Up: next = RowNeighbour(keys, focused, true); break;
        case Qt::Key_Down: next = RowNeighbour(keys, focused, false); break;
        case Qt::Key_Home: next = keys.front(); break;
        case Qt::Key_End: next = keys.back(); break;
        default: return false;
    }
    if (next != nullptr && next != focused) {
        MoveTabStop(group, next);
        next->setFocus(Qt::OtherFocusReason);
    }
    return true;
}
