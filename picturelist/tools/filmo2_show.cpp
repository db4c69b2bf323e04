// filmo2-show FOLDER [SECONDS]: a window holding one picture-list control, created by its
// ProgID, showing the folder's sub-folders and pictures at 200 × 200, with the first and
// third item selected; it closes itself after SECONDS (default 5), for looking at it.
// filmo2-show --preview FILE [SECONDS]: the preview window of one picture, as a double
// click opens it.

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/com/registry.h"
#include "common/ui/fonts.h"
#include "picturelist/f_Prev.h"
#include "picturelist/ifilmo2.h"

using namespace dorn;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: filmo2-show FOLDER [SECONDS]\n");
        return 2;
    }
    ui::installFontSubstitutions();
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5;
    if (std::string(argv[1]) == "--preview" && argc > 2) {
        QTimer::singleShot(static_cast<int>((argc > 3 ? std::atof(argv[3]) : 5) * 1000), &app, &QApplication::quit);
        picturelist::f_Prev::ShowSetData(argv[2], "プレビュー");
        return 0;
    }
    com::ComPtr<com::IDispatch> obj;
    if (FAILED(com::createObject(picturelist::kFilmo2ProgId, obj))) {
        std::fprintf(stderr, "filmo2-show: %s\n", com::lastError().c_str());
        return 1;
    }
    auto list = com::queryInterface<picturelist::IFilmo2>(obj.get(), picturelist::IID_IFilmo2);
    QWidget window;
    window.setWindowTitle(QStringLiteral("画像一覧"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list->widget());
    list->put_ImgWidth(200);
    list->put_ImgHeight(200);
    window.resize(900, 680);
    window.show();
    list->FileClear();
    list->FileAddDir(argv[1]);
    list->FileSort();
    (void)list->put_Selected(1, true);
    (void)list->put_Selected(3, true);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &app, &QApplication::quit);
    const int rc = app.exec();
    layout->removeWidget(list->widget());
    list->widget()->setParent(nullptr);
    return rc;
}
