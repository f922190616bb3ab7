#version 450 core
// One direction of a separable Gaussian over the bright colour, for the bloom.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uImage;
uniform int uHorizontal;

// Nine taps (weights 0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216 from the centre out)
// read as five: the images are filtered linearly, so one read between two texels at the right
// place returns their weighted sum. Ten of these run at full size every frame.
const float OFFSETS[3] = float[](0.0, 1.3846154, 3.2307692);
const float WEIGHTS[3] = float[](0.227027, 0.3162162, 0.0702703);

// The targets have one level: reading level 0 by name spares the rasteriser working out a
// level for every read.
void main()
{
    vec2 step = 1.0 / vec2(textureSize(uImage, 0));
    step = uHorizontal == 1 ? vec2(step.x, 0.0) : vec2(0.0, step.y);
    vec3 result = textureLod(uImage, vTexCoords, 0.0).rgb * WEIGHTS[0];
    for (int i = 1; i < 3; ++i)
    {
        result += textureLod(uImage, vTexCoords + step * OFFSETS[i], 0.0).rgb * WEIGHTS[i];
        result += textureLod(uImage, vTexCoords - step * OFFSETS[i], 0.0).rgb * WEIGHTS[i];
    }
    FragColor = vec4(result, 1.0);
}
