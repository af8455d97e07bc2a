#pragma once

#include <QString>

#include <vector>

namespace jov::setup::qor {

// One row of the help pane's topic tree: its depth, text, topic key (0 for a heading without a
// page), the page file in the help folder, and whether it is offered now.
struct HelpTopic {
    int level;
    QString text;
    int key;
    QString page;
    bool enabled = true;
};

// The 129 topics in tree order. `product` names the program in the "<product> Help" topic.
std::vector<HelpTopic> BuildHelpTopics(const QString& product);

// The page file of a topic key, empty for none.
QString HelpPageOf(const std::vector<HelpTopic>& topics, int key);

// What follows the last "/" or "\" of an address, cut at its last "#".
QString PageNameOf(const QString& address);

}  // namespace jov::setup::qor
