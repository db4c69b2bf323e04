/*
 * Rewrites the stored map data in place between the mesh-local and plane frames, and moves the
 * view with it. Going to plane, each group's origin, extent, rectangles, labels and points are
 * copied to kept fields before being overwritten. Going back, a value that still equals the
 * conversion of its kept copy gets that copy back exactly, and a changed one goes through the
 * inverse projection. GroupFrame does the arithmetic for one group at a time and needs that
 * group's two origins set before relative values are converted. frameMode_ and frameZone_ record
 * the current frame, and the way back depends on the zone stored there.
 */
#include "mapcontrol/store/coord_frame_change.h"

#include <cstddef>

#include "mapcontrol/store/coord_converter.h"

namespace dorn::mapcontrol {

namespace {

// Converts values of one group between the frames. Mesh values are relative to (mx, my),
// plane values (easting, northing) to (px, py).
class GroupFrame {
public:
    // Holds a reference, so the converter must outlive this object.
    GroupFrame(CCoordConverter& conv, std::int16_t zone) : conv_(conv), zone_(zone) {}

    // The plane origin that the mesh origin (x, y) becomes.
    void planeOrigin(double x, double y, double& px, double& py) {
        // An origin of (0, 0) maps to (0, 0) without being projected, so values in such a group
        // are absolute in either frame. meshOrigin keeps the same rule in reverse.
        if (x == 0.0 && y == 0.0) {
            px = py = 0.0;
            return;
        }
        double X, Y;
        conv_.MeshLocalToPlane(x, y, zone_, X, Y);
        // The converter gives northing first, while group data hold easting first, hence the swap
        // here and in the methods below.
        px = Y;
        py = X;
    }
    void meshOrigin(double px, double py, double& x, double& y) const {
        if (px == 0.0 && py == 0.0) {
            x = y = 0.0;
            return;
        }
        conv_.PlaneToMeshLocal(py, px, zone_, x, y);
    }
    void setOrigins(double mx, double my, double px, double py) {
        mx_ = mx;
        my_ = my;
        px_ = px;
        py_ = py;
    }

    void toPlane(double x, double y, double& ox, double& oy) {
        double X, Y;
        // The projection isn't linear, so relative values can't be converted alone: the mesh
        // origin is added first and the plane origin taken off afterwards. With px_ = -20,000, an
        // easting of -19,500 is stored as 500.
        conv_.MeshLocalToPlane(mx_ + x, my_ + y, zone_, X, Y);
        ox = Y - px_;
        oy = X - py_;
    }
    void toMesh(double x, double y, double& ox, double& oy) const {
        double mx, my;
        conv_.PlaneToMeshLocal(py_ + y, px_ + x, zone_, mx, my);
        ox = mx - mx_;
        oy = my - my_;
    }

    // In place: the kept value when the stored one is still its conversion, else the exact
    // inverse of the stored one.
    void restore(double& x, double& y, double keptX, double keptY) {
        double fx, fy;
        toPlane(keptX, keptY, fx, fy);
        // Exact comparison of doubles works because an untouched value was made by the same
        // arithmetic from the same inputs. Both coordinates must match, or the pair is inverted
        // together.
        if (fx == x && fy == y) {
            x = keptX;
            y = keptY;
        } else {
            // The inputs are taken by value, so x and y can also be the outputs.
            toMesh(x, y, x, y);
        }
    }

    void rectToPlane(IntRect& r) {
        // The empty rectangle is a marker, not a position, and has to survive both directions
        // unchanged.
        if (r == kEmptyDatumRect) return;
        cornerToPlane(r.left, r.top);
        cornerToPlane(r.right, r.bottom);
    }
    void restoreRect(IntRect& r, const IntRect& kept) {
        if (r == kEmptyDatumRect) return;
        IntRect made = kept;
        // The kept rectangle is converted again with the same rounding, so the integers can be
        // compared. Each corner is then judged separately: if just one was moved, the other still
        // gets its exact old values.
        rectToPlane(made);
        restoreCorner(r.left, r.top, made.left, made.top, kept.left, kept.top);
        restoreCorner(r.right, r.bottom, made.right, made.bottom, kept.right, kept.bottom);
    }

private:
    void cornerToPlane(std::int32_t& x, std::int32_t& y) {
        double ox, oy;
        toPlane(x, y, ox, oy);
        x = CMapDataStore::RoundToLong(ox);
        y = CMapDataStore::RoundToLong(oy);
    }
    void restoreCorner(std::int32_t& x, std::int32_t& y, std::int32_t madeX, std::int32_t madeY,
                       std::int32_t keptX, std::int32_t keptY) const {
        if (madeX == x && madeY == y) {
            x = keptX;
            y = keptY;
            return;
        }
        double ox, oy;
        toMesh(x, y, ox, oy);
        x = CMapDataStore::RoundToLong(ox);
        y = CMapDataStore::RoundToLong(oy);
    }

    CCoordConverter& conv_;
    std::int16_t zone_;
    double mx_ = 0, my_ = 0, px_ = 0, py_ = 0;
};

template <class F>
void forEachIndexedGroup(CMapDataStore& store, F&& f) {
    // A negative group number ends the index, and numbers past the group count are skipped. The
    // function runs once per index entry, so a group listed twice would be converted twice, with
    // its kept values overwritten by plane ones.
    for (int i = 0;; ++i) {
        const IndexPair p = store.indexPair(i);
        if (p.group < 0) break;
        if (p.group >= store.groupCount()) continue;
        f(store.groupMutable(p.group));
    }
}

}  // namespace

bool CFrameChange::ConvertToPlaneFrame(int zone) {
    // Converting data already in the plane frame would save plane values as the kept mesh ones, so
    // that call is refused.
    if (frameMode_ == 1 || !CCoordConverter::IsValidZone(zone)) return false;
    CCoordConverter conv;
    GroupFrame gf(conv, static_cast<std::int16_t>(zone));
    forEachIndexedGroup(store_, [&](GroupRecord& g) {
        // The copies must be taken before any field changes; RestoreMeshFrame reads them by these
        // positions.
        g.kept[0] = g.originX;
        g.kept[1] = g.originY;
        g.kept[2] = g.minX;
        g.kept[3] = g.minY;
        g.kept[4] = g.maxX;
        g.kept[5] = g.maxY;
        double px, py;
        gf.planeOrigin(g.originX, g.originY, px, py);
        // Both origins are set while the group still holds its mesh origin, and before the extent,
        // which is relative to it.
        gf.setOrigins(g.originX, g.originY, px, py);
        g.originX = px;
        g.originY = py;
        gf.toPlane(g.minX, g.minY, g.minX, g.minY);
        gf.toPlane(g.maxX, g.maxY, g.maxX, g.maxY);
        for (DatumRecord& d : g.data) {
            d.setKeptRect(d.rect);
            gf.rectToPlane(d.rect);
            if (d.label()) {
                CDatumTextLabel& l = *d.label();
                l.kept[0] = l.x;
                l.kept[1] = l.y;
                l.kept[2] = l.z;
                gf.toPlane(l.x, l.y, l.x, l.y);
            }
            if (!d.points.empty()) {
                // The whole list is saved before the loop overwrites the points one by one.
                d.keptPointsMutable() = d.points;
                for (std::size_t i = 0; i < d.points.size(); ++i) {
                    double x, y;
                    gf.toPlane(d.points.x(i), d.points.y(i), x, y);
                    d.points.setXY(i, x, y);
                }
            }
        }
    });
    frameMode_ = 1;
    frameZone_ = static_cast<std::int16_t>(zone);
    return true;
}

bool CFrameChange::RestoreMeshFrame() {
    if (frameMode_ != 1) return false;
    CCoordConverter conv;
    GroupFrame gf(conv, frameZone_);
    forEachIndexedGroup(store_, [&](GroupRecord& g) {
        double px, py;
        gf.planeOrigin(g.kept[0], g.kept[1], px, py);
        double mx, my;
        // If the kept origin still projects to the stored one, the group hasn't been moved and its
        // exact mesh origin returns; otherwise the new plane origin is inverted.
        if (px == g.originX && py == g.originY) {
            mx = g.kept[0];
            my = g.kept[1];
        } else {
            gf.meshOrigin(g.originX, g.originY, mx, my);
        }
        // This has to come before the next two lines, since g.originX and g.originY still hold the
        // plane origin here.
        gf.setOrigins(mx, my, g.originX, g.originY);
        g.originX = mx;
        g.originY = my;
        gf.restore(g.minX, g.minY, g.kept[2], g.kept[3]);
        gf.restore(g.maxX, g.maxY, g.kept[4], g.kept[5]);
        for (DatumRecord& d : g.data) {
            const IntRect keptRect = d.keptRect();
            gf.restoreRect(d.rect, keptRect);
            if (d.label()) {
                CDatumTextLabel& l = *d.label();
                gf.restore(l.x, l.y, l.kept[0], l.kept[1]);
            }
            // Points beyond the kept copy (or without one) have no mesh value to go back to.
            const PointList& keptPoints = d.keptPoints();
            const std::size_t kept = keptPoints.size();
            for (std::size_t i = 0; i < d.points.size(); ++i) {
                double x = d.points.x(i), y = d.points.y(i);
                if (i < kept)
                    gf.restore(x, y, keptPoints.x(i), keptPoints.y(i));
                else
                    gf.toMesh(x, y, x, y);
                d.points.setXY(i, x, y);
            }
        }
    });
    frameMode_ = 0;
    frameZone_ = 0;
    return true;
}

bool CFrameChange::ChgGeoFrame(int framemode, int coorltype, ViewFrame& view, int clientWidth, int clientHeight,
                               double& centreX, double& centreY) {
    if (framemode != 0 && framemode != 1) return false;
    // Asking for the frame already in use returns false and leaves view and centre untouched.
    if (framemode == frameMode_) return false;
    if (framemode == 1 && !CCoordConverter::IsValidZone(coorltype)) return false;
    const int w2 = clientWidth / 2, h2 = clientHeight / 2;
    const std::int32_t zoom = store_.view().Zoom;
    CCoordConverter conv;
    if (framemode == 0) {
        double x, y;
        // The view's Y origin has the opposite sign to northing, so it is negated on the way in
        // and again on the way out.
        conv.PlaneToMeshLocal(-view.viewOriginY, view.viewOriginX, frameZone_, x, y);
        view.viewOriginX = x;
        view.viewOriginY = -y;
        // The centre is read after the view origin has moved, so it is already in mesh units.
        centreX = view.GetScreenPosX(w2, zoom);
        centreY = view.GetScreenPosY(h2, zoom);
        // Comes last because it resets frameZone_ to 0, which the conversion above still needs.
        RestoreMeshFrame();
    } else {
        const auto zone = static_cast<std::int16_t>(coorltype);
        double X, Y;
        // Here the centre is taken from the view while it is still in mesh units and then
        // projected; moving the view origin first would mix the frames.
        conv.MeshLocalToPlane(view.GetScreenPosX(w2, zoom), view.GetScreenPosY(h2, zoom), zone, X, Y);
        centreX = Y;
        centreY = X;
        conv.MeshLocalToPlane(view.viewOriginX, -view.viewOriginY, zone, X, Y);
        view.viewOriginX = Y;
        view.viewOriginY = -X;
        ConvertToPlaneFrame(coorltype);
    }
    return true;
}

}  // namespace dorn::mapcontrol
