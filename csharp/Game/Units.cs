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

        // Within a hand's breadth of the top of the platform's box at `at`, its feet over it.
        static bool StandsOn(uint unit, uint platform, Vector3 at)
        {
            const float Reach = 0.15f;
            Vector3 feet = Transform.GetPosition(unit);
            feet.y += BoundingBox.getmin(unit).y;
            Vector3 low = at + BoundingBox.getmin(platform);
            Vector3 high = at + BoundingBox.getmax(platform);
            return feet.x >= low.x && feet.x <= high.x && feet.z >= low.z && feet.z <= high.z && feet.y >= high.y - Reach && feet.y <= high.y + Reach;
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
