#version 450 core
// Copies a whole image; its alpha lets the interface blend over the frame.
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uFinal;

// The image has the viewport's size, so each pixel's coordinates name one texel's centre: a
// fetch returns what filtering there would, without the filter's arithmetic.
void main()
{
    FragColor = texelFetch(uFinal, ivec2(vTexCoords * vec2(textureSize(uFinal, 0))), 0);
}
