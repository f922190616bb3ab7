using System.Collections.Generic;

namespace CSScript
{
    // What card targets share: whether the controlled unit, aiming in first person with the
    // right card, has this entity under its crosshair and shoots (left mouse or the right
    // bumper), and the model that shows it. A target's models are its resting model with
    // "_<Card>", "_<Card>_Hovered" and "_<Card>_Unhovered" added: the card's look while it
    // acts, the aimed-at look, and the look of something that can be aimed at.
    public unsafe class CardAim
    {
        public const string Freeze = "Freeze";
        public const string Grow = "Grow";
        public const string Shrink = "Shrink";

        const int LeftMouse = 0;
        const int RightBumper = 5;

        // At a few frames a second a moving target crosses the crosshair in a frame or two, and
        // a click made on seeing it aimed at is read two or three frames after the picture that
        // showed it: a shot still takes the target last aimed at if that was within this many
        // frames.
        const int GraceFrames = 3;
        static uint lastAimed = Player.None;

        // Targets worth a card only in some places along their way, which the script moving them
        // names frame by frame: elsewhere they keep the aimable look under the crosshair, so the
        // aimed look tells the player the shot is worth making. Targets no script names are
        // always in reach.
        static readonly Dictionary<uint, bool> inReach = new Dictionary<uint, bool>();

        readonly uint entity;
        readonly string card;
        readonly string resting;
        int framesSinceAimed = int.MaxValue;
        Vector3 seenAt;

        public CardAim(uint entity, string card)
        {
            this.entity = entity;
            this.card = card;
            // Entities are numbered afresh with each scene: what an earlier scene said of this
            // number is not about this target.
            inReach.Remove(entity);
            void* look = Mesh.getaddress(entity);
            resting = look != null ? Mesh.getmodel(look) : "";
        }

        public string Resting { get { return resting; } }

        public static void SetInReach(uint entity, bool reach)
        {
            inReach[entity] = reach;
        }

        // Whether a script names the places this target is in reach, and where it stood when
        // it was last aimed at.
        public bool InReachOnlyInPlaces { get { return inReach.ContainsKey(entity); } }
        public Vector3 SeenAt { get { return seenAt; } }

        bool InReach()
        {
            bool reach;
            return !inReach.TryGetValue(entity, out reach) || reach;
        }

        // The resting model with a card's ending. One block's shrink models were named
        // without the "Block" in the middle, and the scenes load them by those names.
        public string Variant(string ending)
        {
            string model = resting + "_" + card + ending;
            if (model.StartsWith("InteractableBlock3x3_Shrink")) model = "Interactable3x3" + model.Substring("InteractableBlock3x3".Length);
            return model;
        }

        public static bool Holds(uint unit, string card)
        {
            if (card == Freeze) return PlayerController.GetFreezeStatus(unit);
            if (card == Grow) return PlayerController.GetGrowStatus(unit);
            return PlayerController.GetShrinkStatus(unit);
        }

        // Shows the aimed or aimable look over `look` and answers whether the card was shot
        // at this entity this frame; `look` is the model to show while nobody aims.
        public bool Shot(string look)
        {
            bool shot = false;
            uint aimer = Units.Controlled();
            if (aimer != Player.None && PlayerController.GetFPSMode(aimer) && Holds(aimer, card))
            {
                bool aimed = InReach() && Tools.Raycast.rayaab(aimer) == entity;
                if (aimed)
                {
                    framesSinceAimed = 0;
                    lastAimed = entity;
                    seenAt = Transform.GetPosition(entity);
                }
                else if (framesSinceAimed < int.MaxValue)
                {
                    ++framesSinceAimed;
                }
                look = Variant(aimed ? "_Hovered" : "_Unhovered");
                bool lately = lastAimed == entity && framesSinceAimed <= GraceFrames;
                shot = (aimed || lately) && (Input.IsMousePress(LeftMouse) || Input.IsGamepadButtonPress(RightBumper));
            }
            else
            {
                framesSinceAimed = int.MaxValue;
            }
            Show(look);
            if (shot) Application.TriggerTaggedSound("SFX_Shoot");
            return shot;
        }

        public void Show(string model)
        {
            void* mesh = Mesh.getaddress(entity);
            if (mesh != null && Mesh.getmodel(mesh) != model) Mesh.setmodel(mesh, model);
        }
    }
}
