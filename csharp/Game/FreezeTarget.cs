namespace CSScript
{
    // Something a Freeze card stops: shot, it is frozen for FreezeTime seconds (moving
    // platforms and elevators hold still meanwhile), then thaws; in its last seconds its icy look
    // flickers, so a player about to step onto it sees the thaw coming. The card is kept.
    public unsafe class FreezeTarget
    {
        public static FreezeTarget getInst() { return new FreezeTarget(); }

        // Long enough for a player at a few frames a second to let go of the aim, turn the view,
        // which the mouse does a few degrees a frame, from a wagon shot at through the side of
        // the fence's opening to straight across the gap, and walk over it, with time to spare.
        const float FreezeTime = 25.0f;
        // The icy look comes and goes for this long before the thaw, each half second: slow
        // enough to be seen at a few frames a second.
        const float ThawWarning = 5.0f;
        const float Flicker = 0.5f;

        uint entity;
        CardAim aim;
        float left;

        public void Start(uint id)
        {
            entity = id;
            aim = new CardAim(id, CardAim.Freeze);
            SetFrozen(false);
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            try
            {
                if (left > 0)
                {
                    left -= dt;
                    if (left <= 0) SetFrozen(false);
                }
                if (aim.Shot(aim.Resting))
                {
                    // One worth freezing only in some places is frozen where the player saw it
                    // aimed at: the click was read a few frames later, and at a few frames a
                    // second it has moved on by then, perhaps out of the place it was worth it.
                    if (aim.InReachOnlyInPlaces) Transform.SetPosition(entity, aim.SeenAt);
                    SetFrozen(true);
                }
                // Frozen, it shows its icy look even under the crosshair: the player sees the
                // shot took while still aiming.
                if (left > 0 && !IceGone()) aim.Show(aim.Variant(""));
            }
            finally
            {
                Application.NotifyDone();
            }
        }

        // About to thaw, every other half second: it shows the look it has when not frozen.
        bool IceGone()
        {
            return left <= ThawWarning && (int)System.Math.Floor(left / Flicker) % 2 == 0;
        }

        void SetFrozen(bool frozen)
        {
            if (frozen != Frozen.Is(entity)) Debug.Log((frozen ? "Frozen: " : "Thawed: ") + entity);
            left = frozen ? FreezeTime : 0;
            void* ice = Freezable.getaddress(entity);
            if (ice != null) Freezable.setfrozen(ice, frozen);
        }

        public void Reset()
        {
            SetFrozen(false);
            aim.Show(aim.Resting);
        }
    }
}
