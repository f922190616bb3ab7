#version 450 core
layout(location = 0) out vec4 FragColor;

in vec2 vTexCoords;

layout(binding = 0) uniform sampler2D uDiffuse;
uniform int uTexturedDiffuse;

void main()
{
    FragColor = uTexturedDiffuse == 1 ? texture(uDiffuse, vTexCoords) : vec4(1.0);
}
