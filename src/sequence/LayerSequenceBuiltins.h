#pragma once
// The sequence-element family of the layer built-ins: layer_sequence_* and
// sequence_instance_exists create and delete sequence elements, move, scale and turn them, and
// steer their instances' playback. The layer registration reaches them through its hook, at
// their place in its list.

void RegisterLayerSequenceFunctions();
