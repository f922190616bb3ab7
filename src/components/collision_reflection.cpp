#include "components/collision.h"

#include <rttr/registration>

// "AABB" is deliberately absent: no file may name it.
RTTR_REGISTRATION
{
    using rttr::registration;
    const auto as_value = rttr::policy::ctor::as_object;
    const auto by_reference = rttr::policy::prop::as_reference_wrapper;

    registration::class_<collidable>("Collidable")
        .constructor<>()(as_value)
        .property("Collision Layer", &collidable::CollisionLayer)(by_reference)
        .property("Collidable Layers", &collidable::CollidableLayers)(by_reference);

    registration::class_<boundingbox>("BoundingBox")
        .constructor<>()(as_value)
        .property("Min Point", &boundingbox::MinPoint)(by_reference)
        .property("Max Point", &boundingbox::MaxPoint)(by_reference)
        .property("Is Collide", &boundingbox::IsCollide);

    registration::class_<sphere>("Sphere")
        .constructor<>()(as_value)
        .property("Radius", &sphere::Radius)(by_reference)
        .property("Is Collide", &sphere::IsCollide);

    registration::class_<Plane>("Plane")
        .constructor<>()(as_value)
        .property("Plane Point", &Plane::PlanePoint)(by_reference)
        .property("Is Collide", &Plane::IsCollide)(by_reference);

    registration::class_<Frustum>("Frustum")
        .constructor<>()(as_value)
        .property("Point A", &Frustum::PointA)(by_reference)
        .property("Point B", &Frustum::PointB)(by_reference)
        .property("Point C", &Frustum::PointC)(by_reference)
        .property("Point D", &Frustum::PointD)(by_reference)
        .property("Point E", &Frustum::PointE)(by_reference)
        .property("Point F", &Frustum::PointF)(by_reference)
        .property("Point G", &Frustum::PointG)(by_reference)
        .property("Point H", &Frustum::PointH)(by_reference)
        .property("Is Collide", &Frustum::IsCollide)(by_reference);

    registration::class_<LineSegment>("LineSegment")
        .constructor<>()(as_value)
        .property("Start Point", &LineSegment::StartPoint)(by_reference)
        .property("End Point", &LineSegment::EndPoint)(by_reference)
        .property("Is Collide", &LineSegment::IsCollide)(by_reference);

    registration::class_<Triangle>("Triangle")
        .constructor<>()(as_value)
        .property("Point A", &Triangle::PointA)(by_reference)
        .property("Point B", &Triangle::PointB)(by_reference)
        .property("Point C", &Triangle::PointC)(by_reference)
        .property("Is Collide", &Triangle::IsCollide)(by_reference);

    registration::class_<Ray>("Ray")
        .constructor<>()(as_value)
        .property("Start Point", &Ray::StartPoint)(by_reference)
        .property("Direction Normalised", &Ray::DirectionNormalised)(by_reference)
        .property("Is Collide", &Ray::IsCollide)(by_reference);

    registration::class_<slope>("Slope")
        .constructor<>()(as_value)
        .property("TOGGLE ONE ONLY: North", &slope::North)(by_reference)
        .property("South", &slope::South)(by_reference)
        .property("East", &slope::East)(by_reference)
        .property("West", &slope::West)(by_reference);

    registration::class_<bounding_volume>("Bounding Volume")
        .constructor<>()(as_value);

    registration::class_<pure_collider_tag>("Is Jus An Invis Collider Fren")
        .constructor<>()(as_value);
}
