namespace CSScript
{
    // What the game scripts ask about the two player units.
    public static class Units
    {
        public static bool IsUnit(uint entity)
        {
            if (entity == Player.None) return false;
            return entity == Player.GetJumpUnitID() || entity == Player.GetPushUnitID();
        }

        // The unit the player controls: the one whose camera is on; None while a dialogue
        // camera or the pause view has taken over.
        public static unsafe uint Controlled()
        {
            foreach (uint unit in new uint[] { Player.GetJumpUnitID(), Player.GetPushUnitID() })
            {
                if (unit == Player.None) continue;
                void* view = Camera.getaddress(unit);
                if (view != null && Camera.getactive(view)) return unit;
            }
            return Player.None;
        }

        // Moves the units that stand on the platform along with it: the platform moves by
        // `delta` from `from`, where it stood when the units last landed on it.
        public static void Carry(uint platform, Vector3 from, Vector3 delta)
        {
            foreach (uint unit in new uint[] { Player.GetJumpUnitID(), Player.GetPushUnitID() })
                if (unit != Player.None && StandsOn(unit, platform, from)) Transform.SetPosition(unit, Transform.GetPosition(unit) + delta);
        }

        // Within a hand's breadth of the top of the platform's box at `at`, with any part of its
        // feet over the top: a unit at the edge stands on the platform as much as one in the middle.
        static bool StandsOn(uint unit, uint platform, Vector3 at)
        {
            const float Reach = 0.15f;
            Vector3 place = Transform.GetPosition(unit);
            Vector3 feetLow = place + BoundingBox.getmin(unit);
            Vector3 feetHigh = place + BoundingBox.getmax(unit);
            Vector3 low = at + BoundingBox.getmin(platform);
            Vector3 high = at + BoundingBox.getmax(platform);
            return feetHigh.x > low.x && feetLow.x < high.x && feetHigh.z > low.z && feetLow.z < high.z && feetLow.y >= high.y - Reach &&
                   feetLow.y <= high.y + Reach;
        }

        // True when the point lies inside the entity's box, placed where the entity stands.
        public static bool Inside(uint entity, Vector3 point)
        {
            Vector3 at = Transform.GetPosition(entity);
            Vector3 low = at + BoundingBox.getmin(entity);
            Vector3 high = at + BoundingBox.getmax(entity);
            return point.x >= low.x && point.x <= high.x && point.y >= low.y && point.y <= high.y && point.z >= low.z && point.z <= high.z;
        }
    }
}
