/*
 * Keeps all steps in one list split at done_: undo and redo only move the split, and recording
 * drops what lies beyond it.
 */
#include "platform/spinedit/EditHistory.h"

void EditHistory::record(const EditChange &change, EditSelection before, EditSelection after) {
    steps_.resize(done_);
    if (!open_ || steps_.empty()) {
        steps_.push_back({{}, before, after});
        done_ = steps_.size();
    }
    steps_.back().changes.append(change);
    steps_.back().after = after;
    open_ = true;
}

void EditHistory::clear() {
    steps_.clear();
    done_ = 0;
    open_ = false;
}

const EditHistory::Step *EditHistory::undo() {
    // Left open, the step before the undone one would take in the next change.
    open_ = false;
    return canUndo() ? &steps_[--done_] : nullptr;
}

const EditHistory::Step *EditHistory::redo() {
    open_ = false;
    return canRedo() ? &steps_[done_++] : nullptr;
}
