/*
 * Draws a picture file into its box, or the error picture when the name is empty, is not a regular
 * file or cannot be read, and also copies and stores the object. Draw settles the path first, then
 * loads the image and paints it, with the handles on top. m_Told carries the last reported name
 * from one Draw to the next, so a redraw does not repeat the message.
 */
#include "app/printobjects/objects/clsPic.h"

#include "app/printobjects/objects/stored_row.h"
#include "common/vb/numbers.h"

#include <QCoreApplication>

#include <filesystem>
#include <system_error>

#include "app/printobjects/objects/picture_cache.h"
#include "app/startup/modGlobal.h"
#include "common/ui/messagebox.h"
#include "common/ui/page_document.h"

namespace dorn::printobjects {

std::string ErrorPicturePath() { return (modGlobal::AppPath() / "bmp" / "error.bmp").string(); }

void clsPic::Draw() {
    ui::PageDocument* page = view();
    if (!page) return;
    page->setPenStyle(ui::PenSolid);
    page->setPenColor(0);
    page->setBrushColor(0xFFFFFF);
    page->setBrushStyle(ui::BrushSolid);
    const std::int32_t R = Left + Width, B = Top + Height;
    // An empty name or a folder is no picture file either.
    std::error_code ec;
    const std::filesystem::path file(FileName);
    const std::string path = !FileName.empty() && std::filesystem::is_regular_file(file, ec) ? FileName : ErrorPicturePath();
    const QSize drawnAt = DrawnSize(R - Left, B - Top, page->resolution());
    QImage picture = LoadPicture(path, drawnAt, !Stretch);
    // A file that is there but cannot be read shows the error picture too, and is told once,
    // after the drawing: a box's own event loop must not redraw the page half recorded.
    if (picture.isNull() && path == FileName) {
        // Goes by name: another FileName that fails is reported anew.
        if (m_Told != FileName) {
            m_Told = FileName;
            std::string problem = PictureProblem(FileName);
            if (problem.empty()) problem = "画像ファイルとして読み込めません。\r\n" + FileName;
            const auto tell = [problem] { ui::MsgBox(problem, ui::Exclamation, modGlobal::MainTitle); };
            // Queued, so the box opens from the event loop once Draw has returned; the lambda
            // holds its own copy of the text, as the local one is gone by then. Without an
            // application object there is nothing to post to, and the message is shown at once.
            if (QCoreApplication::instance()) QMetaObject::invokeMethod(QCoreApplication::instance(), tell, Qt::QueuedConnection);
            else tell();
        }
        picture = LoadPicture(ErrorPicturePath(), drawnAt, !Stretch);
    }
    // When the error picture cannot be loaded either, nothing is painted, but a selected object
    // still gets its handles.
    if (!picture.isNull())
        page->drawPicture(picture, Left, Top, R - Left, B - Top, Stretch ? ui::PictureStretch : ui::PictureKeepAspect);
    if (Selected) DrawHandles();
}

std::unique_ptr<PrintObject> clsPic::Clone() const {
    auto copy = std::make_unique<clsPic>();
    PlaceCopy(*copy);
    copy->FileName = FileName;
    copy->Stretch = Stretch;
    return copy;
}

std::unique_ptr<PrintObject> clsPic::ReadStored(const StoredRow& rs, const ReadPlace&) {
    using namespace stored;
    auto p = std::make_unique<clsPic>();
    ReadBox(rs, *p);
    p->FileName = Picture(rs, "FileName");
    p->Stretch = Boolean(rs, "Stretch");
    return p;
}

void clsPic::WriteStored(std::int32_t no, std::int32_t i, PictureStore& pictures) {
    using namespace stored;
    auto& p = *this;
    // Comes before the insert because the row takes the name the store returns; if storing throws,
    // no row is written.
    const std::string name = pictures.store(p.FileName);
    insert("T_印刷画像", {"No", "Index", "Left", "Top", "Width", "Height", "FileName", "Stretch"},
           {no, i, p.Left, p.Top, p.Width, p.Height, name, p.Stretch});
}

}  // namespace dorn::printobjects
