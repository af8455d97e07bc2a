#pragma once

#include "framework/CJOVDoc.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace jov::mfcext::mvc {

// Makes the view of one form.
using ViewFactory = std::function<QWidget*()>;

// One form the program can open: its template id, its document name and the factory of its view.
// It keeps the documents that are open for it (one at most, as the application opens forms).
class CJOVDocTemplate {
public:
    CJOVDocTemplate(int id, QString docName, ViewFactory factory);

    int Id() const { return id_; }
    const QString& DocName() const { return docName_; }
    QWidget* CreateView() const { return factory_(); }

    void AddDocument(CJOVDoc* document);
    // The open documents, oldest first (closed ones drop out by themselves).
    QList<CJOVDoc*> Documents() const;
    CJOVDoc* FirstDocument() const;

private:
    int id_;
    QString docName_;
    ViewFactory factory_;
    QList<QPointer<CJOVDoc>> documents_;
};

// The program's document templates in registration order, the order in which they are searched.
class CJOVDocTemplateRegistry {
public:
    // Adds a template; false (nothing added) when its id or document name is taken or it has no
    // factory.
    bool Add(int id, const QString& docName, ViewFactory factory);
    CJOVDocTemplate* FindByName(const QString& docName) const;
    CJOVDocTemplate* FindById(int id) const;
    const std::vector<std::unique_ptr<CJOVDocTemplate>>& Templates() const { return templates_; }
    // Every open document of every template, in template order.
    QList<CJOVDoc*> OpenDocuments() const;

private:
    std::vector<std::unique_ptr<CJOVDocTemplate>> templates_;
};

}  // namespace jov::mfcext::mvc
