#include "app/printobjects/objects/clsPic.h"

#include <filesystem>
#include <system_error>

#include "app/printobjects/objects/picture_cache.h"
#include "app/startup/modGlobal.h"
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
    // A picture that cannot be decoded is skipped; the handles still follow.
    const QImage picture = LoadPicture(path, DrawnSize(R - Left, B - Top, page->resolution()), !Stretch);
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

}  // namespace dorn::printobjects
