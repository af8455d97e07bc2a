#pragma once

#include "framework/FormTemplateIds.h"

#include <QString>

#include <span>

namespace jov::setup::qor {

// One form of the program: its template id and its document name (the name by which the
// application finds its template and which its frame shows).
struct FormEntry {
    int templateId;
    const char* docName;
};

// Every form of the program in registration order (the order in which templates are searched).
// A form's view is registered by the part of the program that builds it (see src/qor/FormViews.cpp).
std::span<const FormEntry> FormTable();

// The document name of a template id, or empty for an id that names no form.
QString FormDocName(int templateId);
// The developer's current-loop test page has no row in the table; its document is named here.
inline constexpr const char* kCurrentLoopTestDocName = "Current Loop Test";

namespace form = jov::mfcext::mvc::form;

}  // namespace jov::setup::qor
