#version 450 core
layout(location = 0) out vec4 FragColor;

uniform int uRed; // 1 for the highlighted list

void main()
{
    FragColor = uRed == 1 ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0);
}
