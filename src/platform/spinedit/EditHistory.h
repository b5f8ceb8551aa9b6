#pragma once

#include <QList>
#include <QString>

#include <vector>

// Where the caret and the other end of the selection stand; equal when nothing is selected.
struct EditSelection {
    int cursor = 0;
    int anchor = 0;
};

// One replacement of the text: `removed` stood at `at` and `inserted` stands there now.
struct EditChange {
    int at = 0;
    QString removed;
    QString inserted;
};

// The undo and redo steps of an edit field. A step is a run of changes that the user sees as one
// edit: a paste, a cut, or the characters typed and deleted between two moves of the caret.
class EditHistory {
public:
    struct Step {
        QList<EditChange> changes;
        EditSelection before;
        EditSelection after;
    };

    // Adds `change` to the step in progress, or starts a new step after a separate(). Whatever
    // was undone can no longer be redone.
    void record(const EditChange &change, EditSelection before, EditSelection after);
    // Ends the step in progress: the next change starts a step of its own.
    void separate() { open_ = false; }
    void clear();

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < steps_.size(); }
    // The step to take back or to do again, or nullptr; the history counts it as taken.
    const Step *undo();
    const Step *redo();

private:
    std::vector<Step> steps_;
    std::size_t done_ = 0; // the steps before this index are in the text
    bool open_ = false;    // the last step may still grow
};
