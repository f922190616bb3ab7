namespace CSScript
{
    // A trigger box that starts a dialogue: the first time either unit enters it, the scene's
    // "Dialogue Text" box plays the dialogue this entity's DialogueCollider names, from its first
    // line. A box still busy with another dialogue is left to finish it; the trigger then waits
    // for the next entry.
    public class DialogueTrigger
    {
        public static DialogueTrigger getInst() { return new DialogueTrigger(); }

        const uint Hidden = 0;
        const uint Growing = 1;

        uint entity;
        bool played;

        public void Start(uint id)
        {
            entity = id;
            played = false;
        }

        public void PreUpdate(float dt)
        {
            Application.NotifyDone();
        }

        public void Update(float dt)
        {
            Application.NotifyDone();
        }

        public void OnCollisionEnter(uint other)
        {
            if (played) return;
            if (other != Player.GetJumpUnitID() && other != Player.GetPushUnitID()) return;
            uint box = Player.GetDialogueTextID();
            if (box == Player.None) return;
            unsafe
            {
                void* text = DialogueText.getaddress(box);
                void* trigger = DialogueCollider.getaddress(entity);
                if (text == null || trigger == null) return;
                if (DialogueText.getstate(text) != Hidden) return;
                DialogueText.setdialoguename(text, DialogueCollider.getdialoguename(trigger));
                DialogueText.setindex(text, 0);
                DialogueText.setstate(text, Growing);
            }
            played = true;
        }

        public void Reset()
        {
        }
    }
}
