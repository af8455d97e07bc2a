/*
 * Keeps the forms the program can open and finds them, and their open documents, by linear search.
 * The registry owns the templates, while a template only watches its documents through QPointer,
 * so a frame can delete its document without telling the template.
 */
#include "framework/CJOVDocTemplate.h"

#include "framework/CJOVDoc.h"

namespace jov::mfcext::mvc {

CJOVDocTemplate::CJOVDocTemplate(int id, QString docName, ViewFactory factory)
    : id_(id), docName_(std::move(docName)), factory_(std::move(factory))
{}

void CJOVDocTemplate::AddDocument(CJOVDoc* document)
{
    documents_.append(document);
}

QList<CJOVDoc*> CJOVDocTemplate::Documents() const
{
    QList<CJOVDoc*> open;
    for (const auto& document : documents_) {
        // A deleted document leaves a null entry that is skipped, not removed: [null, B] gives
        // [B], and FirstDocument returns B.
        if (!document.isNull()) {
            open.append(document.data());
        }
    }
    return open;
}

CJOVDoc* CJOVDocTemplate::FirstDocument() const
{
    const auto open = Documents();
    return open.isEmpty() ? nullptr : open.first();
}

bool CJOVDocTemplateRegistry::Add(int id, const QString& docName, ViewFactory factory)
{
    // Refusing duplicates leaves both Find methods at most one match.
    if (!factory || FindById(id) != nullptr || FindByName(docName) != nullptr) {
        return false;
    }
    // Held by pointer, so that a growing vector moves no template: documents keep references to
    // theirs.
    templates_.push_back(std::make_unique<CJOVDocTemplate>(id, docName, std::move(factory)));
    return true;
}

CJOVDocTemplate* CJOVDocTemplateRegistry::FindByName(const QString& docName) const
{
    for (const auto& docTemplate : templates_) {
        if (docTemplate->DocName() == docName) {
            return docTemplate.get();
        }
    }
    return nullptr;
}

CJOVDocTemplate* CJOVDocTemplateRegistry::FindById(int id) const
{
    for (const auto& docTemplate : templates_) {
        if (docTemplate->Id() == id) {
            return docTemplate.get();
        }
    }
    return nullptr;
}

QList<CJOVDoc*> CJOVDocTemplateRegistry::OpenDocuments() const
{
    QList<CJOVDoc*> open;
    for (const auto& docTemplate : templates_) {
        open.append(docTemplate->Documents());
    }
    return open;
}

}  // namespace jov::mfcext::mvc
