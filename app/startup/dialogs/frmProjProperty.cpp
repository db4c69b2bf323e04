/*
 * Shows the project's name and coordinate system from the global state and lets the user rename
 * the project. The constructor fills the fields and then connects the signals; typing enables the
 * apply button. Applying checks the typed name, stores it through modProjInfo, and puts the stored
 * spelling back in the box. The main caption and the layersChanged listeners hear of it only when
 * the stored name really differs.
 */
#include "app/startup/project_events.h"
#include "app/startup/form_support.h"
#include "app/startup/dialogs/frmProjProperty.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/startup/dialogs/modProjInfo.h"
#include "app/startup/main_services.h"
#include "app/startup/modGlobal.h"
#include "app/startup/project_file.h"
#include "common/ui/messagebox.h"

namespace dorn {

namespace {
using dorn::form_units::px;
}  // namespace

frmProjProperty::frmProjProperty(IProjPropertyHost& host)
    : QDialog(Services()->ownerWindow(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                     Qt::WindowCloseButtonHint),
      host_(host) {
    setWindowTitle(QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄのプロパティ"));
    setFixedSize(px(5880), px(1185));
    Label2 = new QLabel(QStringLiteral("ﾌﾟﾛｼﾞｪｸﾄ名"), this);
    Label2->setGeometry(px(45), px(90), px(960), px(330));
    txtName = new QLineEdit(this);
    txtName->setGeometry(px(1035), px(45), px(4740), px(330));
    Label1 = new QLabel(QStringLiteral("座標系"), this);
    Label1->setGeometry(px(45), px(450), px(825), px(285));
    txtCoord = new QLineEdit(this);
    txtCoord->setGeometry(px(1035), px(450), px(4740), px(330));
    txtCoord->setReadOnly(true);
    // A read-only line edit keeps its editable look, so its base colour is set to the window's.
    QPalette grey = txtCoord->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    txtCoord->setPalette(grey);
    cmdApply = new QPushButton(QStringLiteral("適用"), this);
    cmdApply->setGeometry(px(2970), px(810), px(1410), px(330));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setGeometry(px(4455), px(810), px(1350), px(330));

    // Load: the fields from the global state.
    cmdApply->setEnabled(false);
    txtCoord->setText(QString::fromStdString(modProjInfo::CoordSystemText(modGlobal::ProjCoordType) + " " +
                                             modProjInfo::DatumText(modGlobal::ProjDatum)));
    txtName->setText(QString::fromStdString(modGlobal::ProjName));
    txtName->selectAll();

    // Connected only after the fields are filled: the setText above would otherwise enable the
    // button before the user has typed anything.
    connect(txtName, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
    connect(cmdApply, &QPushButton::clicked, this, &frmProjProperty::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

void frmProjProperty::cmdApply_Click() {
    const std::string typed = txtName->text().toStdString();
    // A name no save could write is refused here, with the reason, and stays to be mended.
    if (const std::string problem = modFunc::ProjectNameProblem(typed); !problem.empty()) {
        ShowMessage(problem, ui::Exclamation, modGlobal::MainTitle);
        // The button stays enabled on this way out, so the mended name can be applied at once.
        txtName->setFocus();
        txtName->selectAll();
        return;
    }
    // The stored name may differ from the typed one, since unsuitable characters are replaced. The
    // result can even equal the old name; then this is false, yet the box still needs correcting.
    const bool changed = modProjInfo::ApplyProjectName(typed);
    // The box shows the name as it was stored.
    if (const QString name = QString::fromStdString(modGlobal::ProjName); txtName->text() != name) {
        // Blocks textChanged, so that this replacement does not count as typing.
        const QSignalBlocker quiet(txtName);
        txtName->setText(name);
    }
    if (changed) {
        host_.SetMainCaption(
            QString::fromStdString(modProjInfo::MainCaption(modGlobal::ProjName, modGlobal::MainTitle)));
        emit Events().layersChanged();
    }
    // Nothing is left to apply until the text changes again, whether or not the name was a new
    // one.
    cmdApply->setEnabled(false);
}

}  // namespace dorn
