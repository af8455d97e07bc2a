/*
 * Shows the drive's analog inputs in a grid, one row per use of an input, with scale, offset and
 * deadband to edit and the measured and scaled values refreshed live. Grid row n belongs to
 * rows_[n], whose signal-conversion editor holds the settings; the cells only display what that
 * editor returns. A typed cell goes through OnCellChanged into the editor, and FillRow then writes
 * the accepted value back, while the poll takes the analog status group into the transfer set and
 * has ShowLiveValues redraw. The flag filling_ tells the view's own cell writes from typed ones. A
 * rebuild has to stop the poll, clear and build the rows, and only then start the poll again.
 */
#include "gui/driveconfig/analog/CIOConfAnalogInputsView.h"

#include "app/controls/CJOVResourceInputs.h"
#include "framework/IFormSession.h"
#include "framework/LivePoll.h"
#include "framework/NumberFormatter.h"
#include "framework/editors/JOVDataEditor.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/analog/AnalogInputEditors.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

using Inputs = CJOVResourceInputs;
using View = CIOConfAnalogInputsView;
const QColor kEditableCell(0xFF, 0xFF, 0xFF);
const QColor kFixedCell(0xF0, 0xF0, 0xF0);
// The shared number formatter's kinds of a scale and of an offset.
constexpr int kScaleFormat = 6;
constexpr int kOffsetFormat = 5;
constexpr int kMinimumWidth = 50;
// Counted in calls of ShowLiveValues, whether they come from the poll or from a rebuild.
constexpr int kFitEveryTicks = 10;
const char* const kFunctionSeparator = " -- ";

// The grid, which tells whether a cell is being edited.
class AnalogInputGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // QAbstractItemView::state() is protected, so only a subclass can ask for it.
    bool IsEditing() const { return state() == EditingState; }
};

bool IsEditing(const QTableWidget* grid)
{
    // The cast holds only because the constructor creates grid_ as an AnalogInputGrid; a plain
    // QTableWidget passed here would be undefined behaviour.
    return static_cast<const AnalogInputGrid*>(grid)->IsEditing();
}

// The editor parameter a column shows; -1 for none.
int ParamOfColumn(int column)
{
    switch (column) {
        case View::ColScale: return AISigCnvEditor::kScale;
        case View::ColOffset: return AISigCnvEditor::kOffset;
        case View::ColDeadband: return AISigCnvEditor::kDeadband;
        case View::ColMeasured: return AISigCnvEditor::kInput;
        case View::ColScaled: return AISigCnvEditor::kScaled;
        default: return -1;
    }
}

// The use an assignment text names: what follows " -- ".
QString FunctionOf(const QString& text)
{
    // "Analog Input 1 -- Current Limit" has the separator at 14; skipping its 4 characters leaves
    // "Current Limit". A text without the separator is used whole.
    const int at = text.indexOf(QLatin1String(kFunctionSeparator));
    return at < 0 ? text.trimmed() : text.mid(at + static_cast<int>(std::strlen(kFunctionSeparator))).trimmed();
}

}  // namespace

CIOConfAnalogInputsView::CIOConfAnalogInputsView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVSetupView(kTemplateId, 0, session, parent), grid_(new AnalogInputGrid(this)),
      poll_(new mfcext::mvc::LivePoll(
          kTimerPeriodMs, [this] { return PrepareRead(); },
          [this](bool succeeded) {
              if (succeeded && GetFormSession() != nullptr)
                  GetFormSession()->GetTransferSet()->TakeLiveValues(motion::drive::transfer::kAnalogStatusGroup);
              // Runs after a failed read too, so the cells are brought up to date with the
              // connection state even when no new values came.
              ShowLiveValues();
          },
          this))
{
    setWindowTitle(QStringLiteral("Analog Inputs"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    grid_->setColumnCount(ColumnCount);
    grid_->verticalHeader()->hide();
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    AddControl(IdGrid, grid_);
    // itemChanged also fires when the program writes a cell, which is why each method that fills
    // cells raises filling_ first.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { OnCellChanged(item); });
    poll_->TellFailures([this] { return GetFormSession() != nullptr && GetFormSession()->IsConnected(); });
}

CIOConfAnalogInputsView::~CIOConfAnalogInputsView()
{
    // The poll's callbacks capture this and walk rows_, so it is stopped before the rows are
    // destroyed.
    poll_->Stop();
    ClearRows();
}

void CIOConfAnalogInputsView::InitView()
{
    SetHelpTopic(764, 724);
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // A throw-away editor names the columns.
    auto editor = AISigCnvEditor::Factory(*session, 0, AISignalUse::Voltage, 0);
    if (editor == nullptr)
        throw std::runtime_error("CIOConfAnalogInputsView::EstablishInitialSettings() : AISigCnvEditor::Factory() "
                                 "returned invalid object");
    // Headers are matched to columns by position, so the two fixed ones require ColScale to be
    // column 2. A column added before it needs its own entry here.
    QStringList headers{QString(), QStringLiteral("Function")};
    for (int column = ColScale; column < ColumnCount; ++column) {
        const int param = ParamOfColumn(column);
        if (param < 0) {
            headers << QStringLiteral("Units");
            continue;
        }
        QString label;
        QString units;
        editor->getLabel(param, label);
        // Offset, deadband and measured voltage carry their units in the header. The scale's and
        // scaled value's units depend on the row's use, so they appear in the cells instead. The
        // test relies on the order of the editor's parameter constants.
        if (param >= AISigCnvEditor::kOffset && param <= AISigCnvEditor::kInput && editor->getUnits(param, units))
            label = QStringLiteral("%1 [%2]").arg(label, units);
        headers << label;
    }
    grid_->setHorizontalHeaderLabels(headers);
}

void CIOConfAnalogInputsView::ClearRows()
{
    rows_.clear();
    // The former value is put back rather than false, so a call made inside another fill does not
    // let OnCellChanged react too early.
    const bool filling = std::exchange(filling_, true);
    grid_->setRowCount(0);
    filling_ = filling;
}

// Picks the editor that fits what the input feeds. The configuration matters only for a command
// input; the other uses take none or the drive level. The editor keeps this view as its listener,
// and rows_ owns the editor.
std::unique_ptr<AISigCnvEditor> CIOConfAnalogInputsView::MakeEditor(int input, int resource, int configuration)
{
    auto* session = GetFormSession();
    std::unique_ptr<AISigCnvEditor> editor;
    switch (resource) {
        case Inputs::CommandInput: {
            const auto& command =
                session->GetDriveModel1()->GetControl().driveConfiguration.GetConfiguration(configuration);
            // Position mode is tested first, then velocity mode; whatever is neither counts as a
            // current command.
            const int use = command.IsPositionMode()   ? AISignalUse::PositionCommand
                            : command.IsVelocityMode() ? AISignalUse::VelocityCommand
                                                       : AISignalUse::CurrentCommand;
            editor = AISigCnvEditor::Factory(*session, input, use, configuration);
            break;
        }
        case Inputs::VelocityFeedback:
        case Inputs::PositionFeedback:
        case Inputs::MotorFeedback:
            editor = std::make_unique<AISigCnvEditor_Feedback_Tachometer>(*session, input);
            break;
        case Inputs::MotorTemperature:
            editor =
                AISigCnvEditor::Factory(*session, input, AISignalUse::MotorTemperature, AISigCnvEditor::kDriveLevel);
            break;
        case Inputs::CurrentLimiter:
            editor = AISigCnvEditor::Factory(*session, input, AISignalUse::CurrentLimit, AISigCnvEditor::kDriveLevel);
            break;
        default:
            editor = AISigCnvEditor::Factory(*session, input, AISignalUse::Voltage, AISigCnvEditor::kDriveLevel);
            break;
    }
    if (editor == nullptr)
        throw std::runtime_error("CIOConfAnalogInputsView::PrepareEditor() : Factory() returned invalid editor object");
    editor->initialize();
    editor->setListener(this);
    return editor;
}

void CIOConfAnalogInputsView::BuildRows()
{
    auto* session = GetFormSession();
    const Inputs inputs(Inputs::AnalogInputs, *session);
    for (int input = 0; input < inputs.GetCount(); ++input) {
        QString text;
        // A free input still gets a row, with a plain voltage editor, so it can be scaled before
        // it is assigned.
        if (inputs.IsAvailable(input, text)) {
            auto editor = AISigCnvEditor::Factory(*session, input, AISignalUse::Voltage, 0);
            if (editor == nullptr)
                throw std::runtime_error("CIOConfAnalogInputsView::PresentAssignments() : AISigCnvEditor::Factory() "
                                         "returned invalid editor object");
            editor->initialize();
            editor->setListener(this);
            AddRow(input, QStringLiteral("Unassigned"), std::move(editor));
            continue;
        }
        // One row per use: the command inputs of the two configurations may share an input, and a
        // drive-level use is the same for both.
        std::vector<QString> shown;
        for (int configuration = 0; configuration < 2; ++configuration) {
            const int resource = inputs.GetFedResource(input, configuration, text);
            // Repeats are recognised by their text, not by the resource code, and the row kept has
            // the editor of the configuration met first. An input that feeds a current limit in
            // both passes gives one row; one with two differently worded command uses gives two.
            // An input with no resource in either pass gets no row.
            if (resource == Inputs::NoResource || std::find(shown.begin(), shown.end(), text) != shown.end())
                continue;
            shown.push_back(text);
            AddRow(input, FunctionOf(text), MakeEditor(input, resource, configuration));
        }
    }
}

// Callers must have raised filling_: setting the text, flags or background each emits itemChanged,
// and OnCellChanged would take the view's own text for typed input.
void CIOConfAnalogInputsView::SetCell(int row, int column, const QString& text, bool editable)
{
    QTableWidgetItem* item = grid_->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        grid_->setItem(row, column, item);
    }
    item->setText(text);
    item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                            : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setBackground(editable ? kEditableCell : kFixedCell);
}

void CIOConfAnalogInputsView::AddRow(int input, const QString& function, std::unique_ptr<AISigCnvEditor> editor)
{
    const int row = grid_->rowCount();
    const bool filling = std::exchange(filling_, true);
    grid_->insertRow(row);
    const QString header = QStringLiteral("AI %1").arg(input + 1);
    // Only the first row of an input shows its name: with two uses of input 0 the column reads "AI
    // 1", then blank. This needs BuildRows to add an input's rows one after the other.
    const bool sameInput = row > 0 && rows_.back().input == input;
    for (int column = 0; column < ColumnCount; ++column)
        SetCell(row, column, QString(), false);
    SetCell(row, ColInput, sameInput ? QString() : header, false);
    SetCell(row, ColFunction, function, false);
    filling_ = filling;
    // The entry must be in place before FillRow, which looks up the editor by row number. Pushing
    // exactly one entry per inserted row keeps both indexes equal.
    rows_.push_back({input, function, std::move(editor)});
    FillRow(row);
}

// Writes the editor's settings into the row, both when it is new and after an accepted edit. Cells
// whose parameter the editor does not require, or cannot give, are left as they are, which in a
// new row means blank and read-only.
void CIOConfAnalogInputsView::FillRow(int row)
{
    AISigCnvEditor& editor = *rows_[static_cast<std::size_t>(row)].editor;
    auto* session = GetFormSession();
    // Without read-write access the values are still shown, but no cell can be opened.
    const bool editable = session != nullptr && session->GetAccessState() == mfcext::mvc::IFormSession::ReadWrite;
    const bool filling = std::exchange(filling_, true);
    if (editor.requiresParameter(AISigCnvEditor::kScale)) {
        QString units;
        editor.getUnits(AISigCnvEditor::kScale, units);
        SetCell(row, ColUnits, units, false);
    }
    const auto& formatter = mfcext::mvc::NumberFormatter::Instance();
    for (int column : {static_cast<int>(ColScale), static_cast<int>(ColOffset), static_cast<int>(ColDeadband)}) {
        const int param = ParamOfColumn(column);
        double value = 0.0;
        if (!editor.requiresParameter(param) || !editor.getDoubleParam(param, value))
            continue;
        QString text;
        // The deadband is shown as a whole number, 12.6 as 13; the rounding affects the text only,
        // not the value in the editor.
        if (param == AISigCnvEditor::kDeadband)
            text = QString::asprintf("%d", static_cast<int>(std::lround(value)));
        else
            formatter.FormatValue(param == AISigCnvEditor::kScale ? kScaleFormat : kOffsetFormat, value, text);
        SetCell(row, column, text, editable);
    }
    filling_ = filling;
}

void CIOConfAnalogInputsView::OnCellChanged(QTableWidgetItem* item)
{
    if (filling_ || item == nullptr)
        return;
    const int row = item->row();
    const int param = ParamOfColumn(item->column());
    // Only scale, offset and deadband can be set. Columns without a parameter map to -1 and fall
    // out below the range, the measured and scaled values above it.
    if (row < 0 || row >= RowCount() || param < AISigCnvEditor::kScale || param > AISigCnvEditor::kDeadband)
        return;
    bool number = false;
    const double value = item->text().trimmed().toDouble(&number);
    if (!number) {
        // The typed text stays until the row is filled again.
        ShowCellError(item, QStringLiteral("Please enter a number."));
        lastEditResult_ = false;
        return;
    }
    AISigCnvEditor& editor = *rows_[static_cast<std::size_t>(row)].editor;
    if (editor.setDoubleParam(param, value)) {
        lastEditResult_ = true;
        MarkModified(true);
        // Replaces the typed text with the formatted value the editor now holds.
        FillRow(row);
        return;
    }
    QString message;
    // The refusal counts even when the editor gives no message; then just the tooltip is left out.
    // Validate reads the result from lastEditResult_.
    editor.takeMessage(message);
    if (!message.isEmpty())
        ShowCellError(item, message);
    lastEditResult_ = false;
}

void CIOConfAnalogInputsView::ShowCellError(QTableWidgetItem* item, const QString& message)
{
    lastCellError_ = message;
    const QRect cell = grid_->visualItemRect(item);
    // visualItemRect is in viewport coordinates, so the viewport does the mapping. The message is
    // escaped because the tooltip is rich text, where a "<" in it would be read as markup.
    QToolTip::showText(grid_->viewport()->mapToGlobal(cell.bottomLeft()),
                       QStringLiteral("<b>Input Error</b><br>%1").arg(message.toHtmlEscaped()), grid_->viewport(),
                       cell);
}

void CIOConfAnalogInputsView::FitColumns()
{
    // Columns stay put while a cell editor is open; a later call does the fitting.
    if (IsEditing(grid_))
        return;
    widths_.resize(ColumnCount, 0);
    for (int column = ColScale; column < ColumnCount; ++column) {
        const int floor = column <= ColDeadband ? kMinimumWidth : 0;
        // Notes each width before the fit, as the lower bound applied after it. A column 80 wide
        // whose contents need 64 goes back to 80; one that needs 95 stays at 95. Scale, offset and
        // deadband also never go below 50. The input and function columns are not held and may
        // shrink.
        widths_[static_cast<std::size_t>(column)] = std::max(grid_->columnWidth(column), floor);
    }
    grid_->resizeColumnsToContents();
    // A column never narrows under its values while they change.
    for (int column = ColScale; column < ColumnCount; ++column)
        if (grid_->columnWidth(column) < widths_[static_cast<std::size_t>(column)])
            grid_->setColumnWidth(column, widths_[static_cast<std::size_t>(column)]);
}

void CIOConfAnalogInputsView::UpdateTitleAndControls()
{
    // The rows' editors go: no read may be out meanwhile.
    poll_->Stop();
    auto* session = GetFormSession();
    if (session == nullptr)
        return;
    // Rows are built anew instead of updated, since a changed assignment can alter both their
    // number and the kind of editor each needs.
    ClearRows();
    BuildRows();
    grid_->resizeRowsToContents();
    FitColumns();
    CJOVSetupView::UpdateTitleAndControls();
    // Fills the measured and scaled cells at once, without waiting for the first poll to finish.
    ShowLiveValues();
    StartPoll();
}

// Called after a rebuild and when the view is shown, as either may come first; the poll starts
// only once the view is connected, visible and not closing.
void CIOConfAnalogInputsView::StartPoll()
{
    auto* session = GetFormSession();
    if (session != nullptr && session->IsConnected() && isVisible() && !IsClosing())
        poll_->Start();
}

std::function<bool()> CIOConfAnalogInputsView::PrepareRead()
{
    std::function<bool()> read =
        mfcext::mvc::LivePoll::GroupRead(GetFormSession(), motion::drive::transfer::kAnalogStatusGroup);
    // An empty function means there is nothing to read: polling ends and the live cells are
    // redrawn, blank if the connection is gone. It resumes only through StartPoll.
    if (!read) {
        poll_->Stop();
        ShowLiveValues();
    }
    return read;
}

void CIOConfAnalogInputsView::ShowLiveValues()
{
    auto* session = GetFormSession();
    const bool connected = session != nullptr && session->IsConnected();
    const bool filling = std::exchange(filling_, true);
    for (int row = 0; row < RowCount(); ++row) {
        AISigCnvEditor& editor = *rows_[static_cast<std::size_t>(row)].editor;
        for (int column : {static_cast<int>(ColMeasured), static_cast<int>(ColScaled)}) {
            const int param = ParamOfColumn(column);
            double value = 0.0;
            QString text;
            // The text stays empty unless the drive is connected and the row's editor both
            // requires the value and can give it, so an old reading does not linger after a
            // disconnect.
            if (connected && editor.requiresParameter(param) && editor.getDoubleParam(param, value)) {
                QString units;
                editor.getUnits(param, units);
                QString number;
                mfcext::mvc::NumberFormatter::Instance().FormatValue(kOffsetFormat, value, number);
                text = QStringLiteral("%1 %2").arg(number, units);
            }
            SetCell(row, column, text, false);
        }
    }
    filling_ = filling;
    // Refits on every tenth call, which spares measuring all cells at each refresh.
    if (++ticks_ % kFitEveryTicks == 0)
        FitColumns();
}

bool CIOConfAnalogInputsView::IsTimerRunning() const
{
    return poll_->IsRunning();
}

void CIOConfAnalogInputsView::CollectGroups(std::vector<int>& groups)
{
    // The first row's editor answers for the whole grid, which relies on the rows' editors sharing
    // the same groups. Without rows nothing is added.
    if (!rows_.empty())
        rows_.front().editor->collectGroups(groups);
}

bool CIOConfAnalogInputsView::Validate()
{
    if (!IsEditing(grid_))
        return true;
    // Leaving the cell commits what is typed there.
    lastEditResult_ = true;
    grid_->setCurrentItem(nullptr);
    return lastEditResult_;
}

void CIOConfAnalogInputsView::Apply()
{
    QString reason;
    // A failure does not end the loop: the remaining editors are still applied, and the box shows
    // the first message that is not empty.
    for (Row& row : rows_) {
        if (row.editor->apply())
            continue;
        if (reason.isEmpty())
            row.editor->takeMessage(reason);
        SetLastApplySucceeded(false);
    }
    // The loop only ever lowers this flag, so a failure recorded before it leads to the error box
    // as well. The view then stays marked as modified.
    if (!LastApplySucceeded()) {
        MarkModified(true);
        mfcext::mvc::FormMessageBox(QStringLiteral("Failed to apply the analog input settings.") +
                                        (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                                    QMessageBox::Ok, QMessageBox::Critical);
        return;
    }
    MarkModified(false);
}

void CIOConfAnalogInputsView::DiscardChanges()
{
    // The revert goes through one editor for all rows and must come before the rebuild, whose new
    // editors then show the restored values.
    if (!rows_.empty())
        rows_.front().editor->revertChanges();
    MarkModified(false);
    UpdateTitleAndControls();
}

void CIOConfAnalogInputsView::showEvent(QShowEvent* event)
{
    CJOVSetupView::showEvent(event);
    // Qt marks a widget visible before delivering this event, so the isVisible test in StartPoll
    // passes here.
    StartPoll();
}

void CIOConfAnalogInputsView::hideEvent(QHideEvent* event)
{
    // A hidden grid causes no reads from the drive; the next showEvent starts them again.
    poll_->Stop();
    CJOVSetupView::hideEvent(event);
}

}  // namespace jov::setup::qor
