#pragma once
// A sequence element's life on a room layer: its sequence instance made when the element is
// initialised and let go of when it is cleaned up (the answers of Layer_SequenceHooks()).

class CRoom;
struct CLayerElement;

// Makes the element's instance (its sequence and head from the element, the element's speed
// scale when the sequence exists), lists the element in the room and runs the create event.
bool SequenceElement_Init(CRoom* room, CLayerElement* element);
// Takes the element off the room's list (when a room is given), runs the clean-up event,
// releases the instance's audio and destroys the instance.
void SequenceElement_Cleanup(CRoom* room, CLayerElement* element);
