#version 450 core
// Copies a whole image; its alpha lets the interface blend over the frame.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uFinal;

void main()
{
    FragColor = textureLod(uFinal, vTexCoords, 0.0);
}
